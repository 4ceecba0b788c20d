#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/hid_transport.h"
#include "seriallink/dump_conversation.h"
#include "seriallink/serial_link_settings.h"
#include "stopwatch/burn_in_test.h"
#include "stopwatch/download_end.h"
#include "stopwatch/transfer_controller.h"
#include "ui/qt/qt_message_sink.h"
#include "ui/qt/qt_timer_host.h"

class QWidget;

namespace kestrun {

class Prompter;
class TransferDialog;
class PacketDialog;
class BurnInCountdownDialog;

// What the device commands need from the main window around them.
struct DeviceHooks {
    // A status bar pane (StatusPane): the burn-in or watch text, the serial port, the line rate.
    std::function<void(int pane, const QString& text)> set_status_text;
    // After a download that filed workouts: refresh the library, select and load this file (the
    // last written one; empty when none was written).
    std::function<void(const std::string& last_written_path)> refresh_after_download;
    // A line for the log file (AppendLogLine).
    std::function<void(const std::string& line)> append_log_line;
};

struct DeviceOptions {
    TransferOptions transfer;
    // The "PacketDump" switch: packet logging's initial state.
    int packet_dump = 0;
    // The serial settings a memory dump starts with; load_serial_link_settings() when empty.
    std::function<SerialLinkSettings()> serial_settings;
    // The memory dump's options; program_dump_options() when not given.
    std::function<DumpConversationOptions()> dump_options;
    // The burn-in countdown's timers; the window's own when not given.
    TimerHost* burn_in_timers = nullptr;
};

// The main window's device commands and the windows they run in: Data transfer > Receive watch
// data, the DEBUG menu's Packet, Burn in test and Reset to normal mode, and the memory dump of the
// browser's "ram" button. The end messages of every transfer come back here and are answered as
// the main window answers them: message boxes, filing the sessions, the status panes.
class DeviceWindows : public QObject, public TransferOwner {
    Q_OBJECT
public:
    DeviceWindows(QWidget* main_window, Prompter& prompter, HidTransport& transport,
                  DeviceHooks hooks, DeviceOptions options = {});
    ~DeviceWindows() override;

    // 32792: clears the last download's sessions and downloads the stopwatch.
    void receive_watch_data();
    // 32821
    void show_packet_dialog();
    // 32822: asks for the number of downloads, then starts the first.
    void burn_in_test();
    void start_burn_in(int count);
    // 32823
    void reset_to_normal_mode();
    // The "ram" button: asks for the dump file, writes it and starts the conversation.
    void memory_dump();
    // The exit sequence, before the windows go.
    void release();
    // After a language change: the transfer window and the packet dialog in the new language.
    void apply_language();

    // The windows are made when first used, so that the main window's start builds none of them.
    TransferDialog& transfer_dialog();
    PacketDialog& packet_dialog();
    BurnInCountdownDialog& countdown_dialog();
    BurnInTest& burn_in() const { return *burn_in_; }
    // The queue of the main window's device messages (4053, 4058, 3142, 3266, 4024 to 4026, 4043).
    MessageSink& results() { return results_; }

    // TransferOwner: the main window.
    void set_enabled(bool enabled) override;
    void post(Message message) override;
    unsigned long window_handle() const override;

private:
    void handle_result(const Message& message);
    void download_succeeded();
    void sessions_filed();
    void on_burn_in_step(BurnInTest::Step step);
    void say(int text_id, int icon);
    void say_text(const std::string& text, int icon);
    void set_status(int pane, const QString& text);

    QWidget* main_window_;
    Prompter& prompter_;
    HidTransport& transport_;
    DeviceHooks hooks_;
    DeviceOptions options_;
    QtMessageSink results_;
    QtTimerHost timers_;
    std::unique_ptr<TransferDialog> transfer_;
    std::unique_ptr<PacketDialog> packet_;
    std::unique_ptr<BurnInCountdownDialog> countdown_;
    std::unique_ptr<BurnInTest> burn_in_;
    // Filing the sessions writes a file per session: it runs on a thread of its own, and the
    // main window stays disabled until it is done.
    std::thread filer_;
    DownloadEnd filed_;
};

}  // namespace kestrun
