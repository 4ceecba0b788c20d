#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/hid_transport.h"
#include "platform/message.h"
#include "platform/timer_host.h"
#include "stopwatch/stopwatch_link.h"
#include "transfer/transfer_window.h"

// The state of the transfer window ("Data Transfer"): the stopwatch download it runs, the link it
// owns, its progress bar and log, Finish and Cancel. A second kind of transfer (the memory-dump
// conversation with a GPS watch) runs in the same window through TransferConversation and the
// TransferHost the controller is. Every member is called on the user-interface thread.
namespace kestrun {

struct TransferOptions {
    LinkTiming link_timing;
    // The pause between the handshake and the start of the download thread.
    std::chrono::milliseconds pause_before_download{250};
    // DebugLevel: not 0 shows the log and its check box.
    std::function<int()> debug_level;
    // The folder that receives "OSDlg_dbg.txt"; by default the library's data path.
    std::function<std::string()> data_path;
    // Where AppendLog's diagnostic copy goes; the stopwatch diagnostics (DebugPrint) when empty.
    std::function<void(const std::string&)> debug_print;
    // A failure the user must hear of (the log file of the ticked box cannot be written); the
    // window shows it in a message. Empty: the diagnostics get it.
    std::function<void(const std::string&)> warn;
    // Connect, handshake and the pause before the download run on a thread of their own, so a
    // window's event loop keeps running; the end comes back as kMsgDownloadLinkReady. The link is
    // destroyed on a thread of its own at Finish and Cancel as well.
    bool start_off_thread = false;
};

class TransferController : public TransferHost {
public:
    // `result_window` receives the relayed 4053 and 4058 (the main window); `inbox` is the
    // window's own queue: links created here post to it, and the window hands every message
    // back to handle().
    TransferController(TransferView& view, MessageSink& result_window, MessageSink& inbox,
                       TimerHost& timers, HidTransport& transport, TransferOptions options = {});
    // Destroys the conversation and the link, stopping every thread they run.
    ~TransferController() override;
    TransferController(const TransferController&) = delete;
    TransferController& operator=(const TransferController&) = delete;

    void SetOwner(TransferOwner* owner) override;
    // Shows the window and starts a stopwatch download on a new link.
    void StartDownload();
    // Ends a transfer: destroys the link and the conversation's link, logs the owner, hides the
    // window, enables the owner and writes "OSDlg_dbg.txt" when the log box is ticked.
    void Finish() override;
    // The Cancel button.
    void Cancel();
    void AppendLog(const std::string& text) override;
    // Replaces the whole log text (the memory dump starts its own log).
    void ReplaceLog(const std::string& text) override;
    // For the packet dialog: 0 when a connected link exists afterwards, -1 otherwise.
    int EnsureLink();
    void DestroyLink();
    // Makes `link` the window's link, destroying the old one (the packet dialog's own link).
    void SetLink(std::unique_ptr<StopwatchLink> link);
    // The exit sequence, before the window goes.
    void Release();
    // A transfer runs from the window's showing (a download or a conversation) to Finish. The
    // listener hears every change; the packet dialog keeps its link buttons away from a running
    // transfer's link with it.
    bool running() const { return running_; }
    void set_running_listener(std::function<void(bool running)> listener);

    // Every message posted to the window: the download's and, through the conversation, the
    // conversation's.
    void handle(const Message& message);

    // For the conversation: show in front of the disabled owner, as a download does.
    void ShowAndDisableOwner() override;
    void set_conversation(std::unique_ptr<TransferConversation> conversation) override;
    TransferConversation* conversation() const override { return conversation_.get(); }

    TransferView& view() const override { return view_; }
    MessageSink& result_window() const override { return result_window_; }
    MessageSink& inbox() const override { return inbox_; }
    TimerHost& timers() const override { return timers_; }
    // What a link of the packet dialog's own is made with (SetLink).
    HidTransport& transport() const { return transport_; }
    const LinkTiming& link_timing() const { return options_.link_timing; }
    TransferOwner* owner() const { return owner_; }
    StopwatchLink* link() const { return link_.get(); }
    const std::string& log_text() const { return log_text_; }
    int progress_low() const { return progress_low_; }
    int progress_high() const { return progress_high_; }
    int progress_position() const { return progress_position_; }
    void set_progress_range(int low, int high);
    void set_progress_position(int position) override;

private:
    std::unique_ptr<StopwatchLink> make_link();
    // Waits for an off-thread start to end; the link may be used or destroyed afterwards.
    void join_starter();
    // Ends the link. Off the window's thread when the start is, so its closing waits do not freeze
    // the window; the next link waits for it to be gone.
    void release_link();
    void join_reaper();
    void link_ready(bool connected);
    void replace_link();
    void step_progress();
    void write_log_file() const;
    void set_running(bool running);

    TransferView& view_;
    MessageSink& result_window_;
    MessageSink& inbox_;
    TimerHost& timers_;
    HidTransport& transport_;
    TransferOptions options_;
    TransferOwner* owner_ = nullptr;
    std::unique_ptr<StopwatchLink> link_;
    std::thread starter_;
    std::thread reaper_;
    int64_t start_number_ = 0;  // of the current download; a late ready message of another is old
    std::unique_ptr<TransferConversation> conversation_;
    std::string log_text_;
    int progress_low_ = 0;
    int progress_high_ = 100;
    int progress_position_ = 0;
    int progress_step_ = 1;
    bool running_ = false;
    std::function<void(bool)> running_listener_;
};

}  // namespace kestrun
