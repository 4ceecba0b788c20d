/*
 * Tests the memory-dump path in two forms: through the transfer window's controller, driven by a
 * manual timer host and an inbox pumped by hand, and through run_memory_dump, which runs without a
 * window on real timers. A WatchSimulator supplies a pseudo-terminal that either answers or stays
 * silent. The tests check that the dump file exists at 1048576 bytes as soon as a start succeeds,
 * that the owner is disabled and re-enabled, that the view is shown and hidden, the log text, and
 * the outcome posted to the main window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/hid_transport.h"
#include "platform/timer_host.h"
#include "seriallink/dump_outcome.h"
#include "seriallink/dump_runner.h"
#include "seriallink/dump_transfer.h"
#include "seriallink/watch_messages.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/transfer_controller.h"
#include "support/message_queue.h"
#include "support/temp_dir.h"
#include "watch_simulator.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;

// Keeps only what the checks read: the caption, the cancel text and whether the window is shown.
// Every other view call is dropped, and log_box_ticked always answers false.
class RecordingView : public TransferView {
public:
    void set_caption(const std::string& text) override { caption = text; }
    void set_step_text(const std::string&) override {}
    void set_cancel_text(const std::string& text) override { cancel_text = text; }
    void set_log_text(const std::string&) override {}
    void set_progress_range(int, int) override {}
    void set_progress_position(int) override {}
    void show_window(bool) override { visible = true; }
    void hide_window() override { visible = false; }
    bool log_box_ticked() const override { return false; }

    std::string caption;
    std::string cancel_text;
    bool visible = false;
};

// Records the enabled state and queues posted messages, so a test can take kMsgTransferAborted
// after Cancel. The fixed handle 0x1234 is what the silent-watch test finds in the log as
// 00001234.
class RecordingOwner : public TransferOwner {
public:
    void set_enabled(bool on) override { enabled = on; }
    void post(Message message) override { messages.post(std::move(message)); }
    unsigned long window_handle() const override { return 0x1234; }

    bool enabled = true;
    testing::MessageQueue messages;
};

// open returns nullptr for any vendor and product pair, so the controller never gets a HID
// connection from it.
class NoClip : public HidTransport {
public:
    std::unique_ptr<HidConnection> open(uint16_t, uint16_t) override { return nullptr; }
};

// The transfer window's controller with the memory-dump conversation plugged in.
struct TransferWindow {
    // Limits the port search to the given terminal paths and ignores the environment. Settle time
    // and port pause are zero so the tests spend no time on them.
    explicit TransferWindow(const std::string& terminal_paths) {
        options.ports.terminal_paths = terminal_paths;
        options.ports.use_environment = false;
        options.link.settle_time = 0ms;
        options.port_pause = 0ms;
    }

    // Takes inbox messages one at a time, waiting up to 5 s for each, and hands every one to the
    // controller, including those before the wanted id. Returns true once a message with `id` has
    // been handled, or false if 5 s pass with nothing.
    bool pump_until(int id) {
        for (;;) {
            auto message = inbox.take(5s);
            if (!message)
                return false;
            controller.handle(*message);
            if (message->id == id)
                return true;
        }
    }
    // Only valid after start_memory_dump has returned 0. When the start fails, conversation() is
    // null, as the unwritable-file test shows.
    DumpConversation& conversation() {
        return static_cast<DumpTransfer*>(controller.conversation())->conversation();
    }

    RecordingView view;
    RecordingOwner owner;
    testing::MessageQueue main_window;
    testing::MessageQueue inbox;
    ManualTimerHost timers;
    NoClip clip;
    // Members are built in declaration order, so the controller must stay below view, main_window,
    // inbox, timers and clip. Declared above them, it would receive references to objects not yet
    // constructed.
    TransferController controller{view, main_window, inbox, timers, clip};
    SerialLinkSettings settings;
    DumpConversationOptions options;
    testing::TempDir dir;
};

TEST(MemoryDumpInTransferWindow, DumpStartsAndCancelEndsIt) {
    WatchSimulator watch;
    ASSERT_TRUE(watch.start());
    TransferWindow window(watch.terminal_path());
    const std::string path = window.dir.file("Watch_Data_Dump.ram");
    ASSERT_EQ(
        start_memory_dump(window.controller, &window.owner, path, window.settings, window.options),
        0);
    EXPECT_EQ(testing::read_bytes(path).size(), 1048576u);
    EXPECT_FALSE(window.owner.enabled);
    EXPECT_TRUE(window.view.visible);
    EXPECT_EQ(window.view.caption, "Data transfer");
    EXPECT_EQ(window.view.cancel_text, "Cancel");

    // Once the status reply has been handled, the log shows the read of sector 0 has begun while
    // the window is still shown.
    ASSERT_TRUE(window.pump_until(kMsgWatchStatusReply));
    EXPECT_EQ(window.controller.log_text(), "Data RAM Dump\r\nRead sector 0 ...\r\n");
    EXPECT_TRUE(window.view.visible);
    EXPECT_EQ(static_cast<DumpTransfer*>(window.controller.conversation())->settings().last_com, 1);

    // Cancel acts at once: take(0ms) does not wait, yet the aborted message is already queued and
    // the conversation holds no link and is not busy.
    window.controller.Cancel();
    EXPECT_TRUE(window.owner.enabled);
    EXPECT_FALSE(window.view.visible);
    const auto aborted = window.owner.messages.take(0ms);
    ASSERT_TRUE(aborted);
    EXPECT_EQ(aborted->id, kMsgTransferAborted);
    EXPECT_EQ(window.conversation().link(), nullptr);
    EXPECT_FALSE(window.conversation().busy());
    EXPECT_EQ(window.conversation().operation(), 0);
}

TEST(MemoryDumpInTransferWindow, SilentWatchIsReportedAndTheWindowCloses) {
    WatchSimulatorOptions silent_options;
    silent_options.faults = {WatchFault::silent};
    WatchSimulator silent(silent_options);
    ASSERT_TRUE(silent.start());
    TransferWindow window(silent.terminal_path());
    ASSERT_EQ(start_memory_dump(window.controller, &window.owner, window.dir.file("a.ram"),
                                window.settings, window.options),
              0);
    // Advancing the manual clock by 1.5 s runs the reply timeouts on this thread. Afterwards the
    // version-reply timer is stopped, and the log holds three failed version requests.
    window.timers.advance(1500ms);
    EXPECT_FALSE(window.timers.is_running(kTimerVersionReply));
    EXPECT_TRUE(window.owner.enabled);
    EXPECT_FALSE(window.view.visible);
    EXPECT_NE(window.controller.log_text().find("GetVer Fail\r\nGetVer Fail\r\nGetVer Fail\r\n"
                                                "Parend hWnd = 00001234\r\n"),
              std::string::npos);
    // The last message in the main window's queue that read_dump_outcome decodes wins.
    std::optional<DumpOutcome> outcome;
    for (const Message& m : window.main_window.drain()) {
        if (auto o = read_dump_outcome(m))
            outcome = o;
    }
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, kDumpResultNoAnswer);
}

TEST(MemoryDumpInTransferWindow, DumpFileThatCannotBeWrittenStartsNothing) {
    // No terminal paths are needed: the start fails on the missing directory, returns -2, never
    // disables the owner or shows the view, and creates no conversation.
    TransferWindow window("");
    EXPECT_EQ(start_memory_dump(window.controller, &window.owner, window.dir.file("missing/x.ram"),
                                window.settings, window.options),
              -2);
    EXPECT_TRUE(window.owner.enabled);
    EXPECT_FALSE(window.view.visible);
    EXPECT_EQ(window.controller.conversation(), nullptr);
}

// The command line's road: its own loop with real timers, made short here.
TEST(RunMemoryDump, OutcomesWithoutAWindow) {
    WatchSimulator watch;
    WatchSimulatorOptions silent_options;
    silent_options.faults = {WatchFault::silent};
    WatchSimulator silent(silent_options);
    ASSERT_TRUE(watch.start());
    ASSERT_TRUE(silent.start());

    struct Case {
        const char* name;
        std::string paths;
        int status;
        std::string message;
        std::string printed_tail;
    };
    // In "dump starts" the silent port is listed first, so the printout shows one failed version
    // request and then COM=2, the second path. An empty path list prints an empty port line.
    const Case cases[] = {
        {"dump starts", silent.terminal_path() + ":" + watch.terminal_path(), 0, "",
         "GetVer Fail\nCOM=2, Baud=115200\nRead option [128B,4k,ignore] = 2\n"
         "Data RAM Dump\nRead sector 0 ...\n"},
        {"silent watch", silent.terminal_path(), 1, "Error in communicating with the watch",
         "GetVer Fail\nGetVer Fail\nGetVer Fail\n"},
        {"no port", "", 1, "No virtual COM port is found", "COM PORT : \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        SerialLinkSettings settings;
        DumpConversationOptions options;
        options.ports.terminal_paths = c.paths;
        options.ports.use_environment = false;
        options.link.settle_time = 0ms;
        options.port_pause = 0ms;
        // The answering watch ends the wait as soon as its reply is in, so only the silent
        // ports pay for a wait long enough for a loaded machine's answer.
        options.reply_wait = 1s;
        std::string printed;
        const DumpRunResult result = run_memory_dump(
            dir.file("d.ram"), settings, [&](const std::string& text) { printed += text; },
            options);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
        // This guards the substr below, whose size difference would wrap around if the printout
        // were shorter than the expected tail.
        ASSERT_GE(printed.size(), c.printed_tail.size()) << printed;
        EXPECT_EQ(printed.substr(printed.size() - c.printed_tail.size()), c.printed_tail);
        // The file reaches full size in every case, even when no port answers or none exists.
        EXPECT_EQ(testing::read_bytes(dir.file("d.ram")).size(), 1048576u);
    }

    SerialLinkSettings settings;
    // An unwritable dump path gives status 2, apart from the 1 for communication failures. Here
    // the default options are used.
    EXPECT_EQ(run_memory_dump("/nonexistent/dir/d.ram", settings, [](const std::string&) {}).status,
              2);
}

}  // namespace
}  // namespace kestrun
