#pragma once

#include <memory>
#include <string>

#include "platform/message.h"
#include "platform/timer_host.h"

// The transfer window as every device's transfer sees it: what it shows, the window it disables,
// and the services a conversation of another device (the GPS watch's memory dump) borrows from the
// window that runs it. The stopwatch's TransferController is the one implementation; the serial
// link reaches it only through these interfaces.
namespace kestrun {

// What the window shows. The Qt dialog implements it; tests record it.
class TransferView {
public:
    virtual ~TransferView() = default;
    virtual void set_caption(const std::string& text) = 0;
    virtual void set_step_text(const std::string& text) = 0;
    virtual void set_cancel_text(const std::string& text) = 0;
    // The whole log text; the view shows it and scrolls to its last line.
    virtual void set_log_text(const std::string& text) = 0;
    virtual void set_progress_range(int low, int high) = 0;
    virtual void set_progress_position(int position) = 0;
    // Shows the window in front, centred over its parent: with the log and its check box when
    // `full_height`, else only the step line, the bar and Cancel. Does not activate it.
    virtual void show_window(bool full_height) = 0;
    virtual void hide_window() = 0;
    // The "Log (log.txt)" check box.
    virtual bool log_box_ticked() const = 0;
    // The memory dump's log is a table of bytes: from its first conversation on, the log uses a
    // fixed-width font.
    virtual void use_fixed_width_log_font() {}
};

// The window a transfer disables while it runs and tells of a cancel (the main window).
class TransferOwner {
public:
    virtual ~TransferOwner() = default;
    virtual void set_enabled(bool enabled) = 0;
    // Receives kMsgTransferAborted when the user cancels.
    virtual void post(Message message) = 0;
    // Shown in the log's last line ("Parend hWnd = %08lx").
    virtual unsigned long window_handle() const = 0;
};

// A second kind of transfer that runs inside the window. The controller owns it; the
// conversation keeps a reference to the controller for the log, the view, the timers, the result
// window and Finish.
class TransferConversation {
public:
    virtual ~TransferConversation() = default;
    // Finish (also through Cancel): destroy the conversation's link (its thread stops, its port
    // closes), stop its timers, and set its operation and busy flag back to idle.
    virtual void on_finish() = 0;
    // The exit sequence: destroy the conversation's link if there is one.
    virtual void on_release() = 0;
    // A message posted to the window that the download does not handle; true when taken.
    virtual bool handle(const Message& message) = 0;
};

// The window's services for the conversation that runs in it. Every member is called on the
// user-interface thread.
class TransferHost {
public:
    virtual ~TransferHost() = default;
    virtual TransferView& view() const = 0;
    // Receives the conversation's results (the main window).
    virtual MessageSink& result_window() const = 0;
    // The window's own queue; links made for the conversation post to it.
    virtual MessageSink& inbox() const = 0;
    virtual TimerHost& timers() const = 0;
    virtual void AppendLog(const std::string& text) = 0;
    virtual void ReplaceLog(const std::string& text) = 0;
    virtual void set_progress_position(int position) = 0;
    // Shows the window in front of the disabled owner, as a download does.
    virtual void ShowAndDisableOwner() = 0;
    // Ends the transfer: the conversation's on_finish() runs, the window hides, the owner is
    // enabled.
    virtual void Finish() = 0;
    virtual void SetOwner(TransferOwner* owner) = 0;
    virtual TransferConversation* conversation() const = 0;
    virtual void set_conversation(std::unique_ptr<TransferConversation> conversation) = 0;
};

}  // namespace kestrun
