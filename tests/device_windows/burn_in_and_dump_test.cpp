// The burn-in test's dialogs and the memory dump in the transfer window.
#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include "device_fixture.h"
#include "watch_simulator.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;
using testing::SimulatedClip;
using BurnIn = testing::DeviceRig;
using MemoryDump = testing::DeviceRig;

const char kOneSession[] = "session 2011-02-07 08:25:50\nlaps 3 0:01:00.00\n";

// The count typed into the dialog (2) sets how many tests run: test 1 starts at once, a 10-second
// countdown follows it, test 2 starts when that countdown ends, and the countdown after the last
// test ends in the completion box instead of a third test.
TEST_F(BurnIn, TwoTestsRunWithACountdownBetweenThem) {
    SimulatedClip clip(kOneSession);
    open(clip.transport());
    // The "Burn in test" dialog offers the last count and hands back the one typed.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<BurnInCountDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->count_box()->value(), 20);
        dialog->count_box()->setValue(2);
        dialog->accept();
    });
    // The pane already reads "Test 1/2" when burn_in_test returns, so the queued answer has
    // accepted the dialog by then.
    devices->burn_in_test();
    EXPECT_EQ(panes[2], "Test 1/2");

    ASSERT_TRUE(testing::wait_until([&] { return devices->countdown_dialog().isVisible(); }));
    EXPECT_EQ(devices->countdown_dialog().seconds_label()->text(), "10");
    EXPECT_TRUE(prompter.messages().empty());  // no "Data transfer is completed" box
    // countdown_timers is a manual timer host, so the countdown moves only when advance is called:
    // 9 of the 10 seconds leave "1" on the label, and the last second starts test 2.
    countdown_timers.advance(9s);
    EXPECT_EQ(devices->countdown_dialog().seconds_label()->text(), "1");
    countdown_timers.advance(1s);
    EXPECT_EQ(panes[2], "Test 2/2");
    // refreshed holds one path for each finished download, so two paths mean that test 2's
    // download has ended too.
    ASSERT_TRUE(testing::wait_until([&] { return refreshed.size() == 2; }));
    ASSERT_TRUE(testing::wait_until([&] { return devices->countdown_dialog().isVisible(); }));
    // After the last test, the end of the countdown closes the dialog and shows the single
    // completion box.
    countdown_timers.advance(10s);
    EXPECT_FALSE(devices->countdown_dialog().isVisible());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(last_message(), "Burn-in test is completed !");
    EXPECT_FALSE(devices->burn_in().active());
}

// Cancelling the countdown after test 1 of 3 ends the whole run with a warning.
TEST_F(BurnIn, CancelledCountdownEndsTheTestAndResetLeavesTestMode) {
    SimulatedClip clip(kOneSession);
    open(clip.transport());
    devices->start_burn_in(3);
    ASSERT_TRUE(testing::wait_until([&] { return devices->countdown_dialog().isVisible(); }));
    QTest::mouseClick(devices->countdown_dialog().cancel_button(), Qt::LeftButton);
    EXPECT_FALSE(devices->countdown_dialog().isVisible());
    EXPECT_EQ(last_message(), "Burn-in test aborted !");
    EXPECT_EQ(prompter.messages().back().icon, PromptIcon::Warning);
    EXPECT_FALSE(devices->burn_in().active());
    // 20 seconds is two full countdowns; refreshed still holding one path shows that no later test
    // started.
    countdown_timers.advance(20s);
    EXPECT_EQ(refreshed.size(), 1u);  // no further download

    devices->start_burn_in(0);  // 0 stands for 10
    EXPECT_EQ(panes[2], "Test 1/10");
    ASSERT_TRUE(testing::wait_until([&] { return devices->countdown_dialog().isVisible(); }));
    // Resetting during the countdown closes it and ends the burn-in with an information box, not
    // the abort warning.
    devices->reset_to_normal_mode();
    EXPECT_EQ(last_message(), "Reset to normal operation mode.");
    EXPECT_EQ(prompter.messages().back().icon, PromptIcon::Information);
    EXPECT_FALSE(devices->countdown_dialog().isVisible());
    EXPECT_FALSE(devices->burn_in().active());
}

TEST_F(MemoryDump, ADumpFileThatCannotBeWrittenIsTold) {
    // No server listens on this socket, so no read could succeed; the save path fails first,
    // because its folder does not exist, and the transfer window never opens.
    SimClipTransport nowhere(data.file("none.sock"));
    open(nowhere, options());
    const std::string path = data.file("missing/Watch_Data_Dump.ram");
    prompter.answer_save(path);
    devices->memory_dump();
    EXPECT_EQ(last_message(), "The memory dump file '" + path +
                                  "' could not be written; nothing was read from the watch");
    EXPECT_EQ(prompter.messages().back().icon, PromptIcon::Warning);
    EXPECT_FALSE(transfer().isVisible());
    EXPECT_TRUE(main_window.isEnabled());
}

// Two candidate ports; the watch answers only on the second.
TEST_F(MemoryDump, SecondPortAnswersAndTheConversationShowsInTheTransferWindow) {
    // The silent watch never answers, and joining the paths with ':' makes it the first candidate;
    // the 50 ms reply wait keeps its unanswered requests short.
    WatchSimulatorOptions silent_options;
    silent_options.faults = {WatchFault::silent};
    WatchSimulator silent(silent_options);
    WatchSimulator watch;
    ASSERT_TRUE(silent.start());
    ASSERT_TRUE(watch.start());
    SimClipTransport nowhere(data.file("none.sock"));
    DeviceOptions o = options();
    o.serial_settings = [] { return SerialLinkSettings{}; };
    o.dump_options = [&] {
        DumpConversationOptions dump;
        dump.ports.terminal_paths = silent.terminal_path() + ":" + watch.terminal_path();
        dump.ports.use_environment = false;
        dump.link.settle_time = 0ms;
        dump.port_pause = 0ms;
        dump.reply_wait = 50ms;
        return dump;
    };
    open(nowhere, o);
    const QFont log_font = transfer().log_edit()->font();

    prompter.answer_save(data.file("Watch_Data_Dump.ram"));
    devices->memory_dump();
    ASSERT_EQ(prompter.records().size(), 1u);
    EXPECT_EQ(prompter.records()[0].file.file_name, "Watch_Data_Dump.ram");
    EXPECT_EQ(prompter.records()[0].file.filters,
              std::vector<std::string>{"Watch RAM content (*.ram)"});
    // The dump file already has 1048576 bytes when memory_dump returns, before the log shows the
    // first sector being read.
    EXPECT_EQ(testing::read_bytes(data.file("Watch_Data_Dump.ram")).size(), 1048576u);
    EXPECT_TRUE(transfer().isVisible());
    EXPECT_FALSE(main_window.isEnabled());
    // For the dump, the log switches to a fixed-pitch font that differs from the one it had
    // before.
    EXPECT_NE(transfer().log_edit()->font(), log_font);
    EXPECT_TRUE(transfer().log_edit()->font().fixedPitch());

    ASSERT_TRUE(testing::wait_until([&] {
        return transfer().log_edit()->toPlainText().contains(QStringLiteral("Read sector 0 ..."));
    }));
    EXPECT_EQ(transfer().log_edit()->toPlainText(),
              QStringLiteral("Data RAM Dump\nRead sector 0 ...\n"));
    // The silent port got three 0x10 requests before the conversation moved on to the second port,
    // which the panes show as COM2 at 115200 with version 1.00.
    EXPECT_EQ(silent.requests(0x10), 3);
    EXPECT_EQ(panes[3], "COM2");
    EXPECT_EQ(panes[4], "115200");
    EXPECT_EQ(panes[2], "Watch : 1.00");

    // Cancel during the dump closes the transfer window with the abort message and enables the
    // main window again; wait_for_end(1) waits for both.
    QTest::mouseClick(transfer().cancel_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_for_end(1));
    EXPECT_EQ(last_message(), "Data transfer abort !");
    EXPECT_TRUE(main_window.isEnabled());
}

}  // namespace
}  // namespace kestrun
