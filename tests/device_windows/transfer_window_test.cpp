// The stopwatch download through the transfer window, answered as the main window answers it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include "device_fixture.h"
#include "settings/language.h"
#include "stopwatch/ui/packet_dialog.h"
#include "ui/string_ids.h"
#include "workout/stopwatch_session.h"

namespace kestrun {
namespace {

using testing::SimulatedClip;

// Three sessions: the first with 12 laps, the second with none and the third with two laps, which
// the progress checks count on.
const char kThreeSessions[] =
    "id 4B 53 01 07\n"
    "session 2011-02-07 08:25:50\nlaps 12 0:01:28.40\n"
    "session 2011-02-08 07:00:00\n"
    "session 2011-02-09 18:02:11\nlap 0:04:12.55\nlap 0:09:00.00\n";

using Downloads = testing::DeviceRig;

TEST_F(Downloads, FullDownloadFilesEverySessionAndSelectsTheLast) {
    SimulatedClip clip(kThreeSessions);
    open(clip.transport());
    int highest = 0;
    bool owner_disabled = false;
    // The slot records the highest progress value and whether the main window was disabled at any
    // update during the run.
    QObject::connect(transfer().progress_bar(), &QProgressBar::valueChanged, [&](int value) {
        highest = std::max(highest, value);
        owner_disabled = owner_disabled || !main_window.isEnabled();
    });
    devices->receive_watch_data();
    EXPECT_TRUE(transfer().isVisible());
    EXPECT_TRUE(transfer().isEnabled());
    ASSERT_TRUE(wait_for_end());

    EXPECT_TRUE(owner_disabled);
    EXPECT_TRUE(main_window.isEnabled());
    // The maximum is 300 directory steps plus 14, matching the 12 + 0 + 2 laps of the three
    // sessions.
    EXPECT_EQ(transfer().progress_bar()->maximum(), 300 + 14);
    EXPECT_EQ(transfer().progress_bar()->value(), transfer().progress_bar()->maximum());
    EXPECT_EQ(highest, 314);
    // One file per session, named by its start date and time, including the session without laps.
    EXPECT_EQ(files_in("2011"),
              (std::vector<std::string>{"20110207082550.tkl", "20110208070000.tkl",
                                        "20110209180211.tkl"}));
    ASSERT_EQ(refreshed.size(), 1u);
    // Only the last session's file is passed on, under user/2011/02.
    EXPECT_EQ(refreshed[0], data.path() + "/user/2011/02/20110209180211.tkl");
    EXPECT_EQ(log_lines, std::vector<std::string>{"Watch version : 4B 53 01 07"});
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, "Data transfer is completed");
    EXPECT_EQ(prompter.messages()[0].caption, "Message");
    EXPECT_EQ(prompter.messages()[0].icon, PromptIcon::Information);
    const QString log = transfer().log_edit()->toPlainText();
    // The log begins with the download start and the first segment's lap count of 12.
    EXPECT_TRUE(log.startsWith(QStringLiteral("Start download ...\nSegment 1 , Lap = 12\n")))
        << log.toStdString();
}

// Every way a download fails ends with the window closed, the main window usable, no file, and
// one message that names the cause.
TEST_F(Downloads, FailuresSayWhatWentWrong) {
    struct Case {
        const char* name;
        const char* scenario;  // null: no clip at all
        std::vector<clipsim::Fault> faults;
        std::string message;
        PromptIcon icon;
    };
    // The time-out text comes through GetText, so the expected message follows the same string
    // table as the code under test.
    const std::string cable = GetText(kStrCheckClipCable);
    const Case cases[] = {
        {"no clip", nullptr, {}, "No stopwatch is found !", PromptIcon::Error},
        {"no data", "id 01 02 03 04\n", {}, "No data in watch", PromptIcon::Information},
        {"time-out", kThreeSessions, {{clipsim::FaultKind::kSilent, 3}}, cable, PromptIcon::Error},
        {"short answer",
         kThreeSessions,
         {{clipsim::FaultKind::kShort, 3}},
         "The answer of the stopwatch could not be read.\r\nPlease try the download again.",
         PromptIcon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // Both owners live for the whole iteration; devices.reset() at its end tears the windows
        // down while the clip or transport still exists, and the next case starts fresh.
        std::unique_ptr<SimulatedClip> clip;
        std::unique_ptr<SimClipTransport> nowhere;
        if (c.scenario) {
            // Fault report 3 makes the clip either stay silent or answer short partway through the
            // download.
            clip = std::make_unique<SimulatedClip>(c.scenario, c.faults);
            open(clip->transport());
        } else {
            nowhere = std::make_unique<SimClipTransport>(data.file("no-clip.sock"));
            open(*nowhere);
        }
        devices->receive_watch_data();
        ASSERT_TRUE(wait_for_end());
        testing::stay_quiet();  // nothing more may come
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].text, c.message);
        EXPECT_EQ(prompter.messages()[0].icon, c.icon);
        EXPECT_TRUE(main_window.isEnabled());
        // An empty path checks the whole user tree, not just one year.
        EXPECT_TRUE(files_in("").empty());
        EXPECT_TRUE(refreshed.empty());
        devices.reset();
    }
}

TEST_F(Downloads, CancelDuringTheLapsWritesNothing) {
    std::string scenario = "session 2011-03-01 06:00:00\nlaps 400 0:00:30.00\n";
    SimulatedClip clip(scenario, {}, std::chrono::milliseconds(1800),
                       std::chrono::microseconds(2000));
    open(clip.transport());
    devices->receive_watch_data();
    // The lap reads move the bar past the directory's 300 steps.
    ASSERT_TRUE(testing::wait_until([&] { return transfer().progress_bar()->value() > 320; }));
    QTest::mouseClick(transfer().cancel_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_for_end());
    EXPECT_FALSE(transfer().isVisible());
    EXPECT_TRUE(main_window.isEnabled());
    EXPECT_EQ(last_message(), "Data transfer abort !");
    testing::stay_quiet();  // nothing more may come
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(files_in("").empty());
    // Cancelling releases the link, so no later download finds it still held.
    EXPECT_EQ(transfer().controller().link(), nullptr);
}

// A clip that never answers and a read time-out of minutes: Cancel closes the window at once, the
// link's threads end within seconds (the window's teardown waits for them), and nothing is filed.
TEST_F(Downloads, CancelOfASilentClipEndsWithinSecondsAndFilesNothing) {
    std::vector<clipsim::Fault> silent;
    // Reports 1 to 100 all go unanswered, so no answer can end the download before the cancel.
    for (int report = 1; report <= 100; ++report)
        silent.push_back({clipsim::FaultKind::kSilent, report});
    SimulatedClip clip(kThreeSessions, silent);
    DeviceOptions o = options();
    // A two-minute read time-out keeps a time-out from ending the wait, so the five-second limit
    // below measures the cancel alone.
    o.transfer.link_timing.read_timeout = std::chrono::minutes(2);
    open(clip.transport(), std::move(o));
    devices->receive_watch_data();
    // The handshake went unanswered; the download's first read waits for its answer.
    ASSERT_TRUE(testing::wait_until([&] { return clip.server().reports_received() >= 2; }));

    const auto started = std::chrono::steady_clock::now();
    QTest::mouseClick(transfer().cancel_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(last_message(), "Data transfer abort !");
    testing::stay_quiet();
    // devices.reset() falls inside the timed span because the teardown waits for the link's
    // threads.
    devices.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(main_window.isEnabled());
    EXPECT_TRUE(files_in("").empty());
    EXPECT_TRUE(refreshed.empty());
}

TEST_F(Downloads, DebugLevelDecidesWhetherTheLogShowsAndTheLogIsWrittenWhenTicked) {
    SimulatedClip clip("id 01 02 03 04\n");
    open(clip.transport());
    int heights[2] = {};
    // The same window is reused for level 0 and then 1, with Log ticked only at 1, so only the
    // second run writes the log file.
    for (int level : {0, 1}) {
        debug_level = level;
        prompter.clear();
        transfer().log_box()->setChecked(level == 1);
        devices->receive_watch_data();
        EXPECT_EQ(transfer().log_edit()->isVisible(), level == 1);
        EXPECT_EQ(transfer().log_box()->isVisible(), level == 1);
        EXPECT_TRUE(transfer().cancel_button()->isVisible());
        heights[level] = transfer().height();
        ASSERT_TRUE(wait_for_end());
    }
    // The window with the log shown is more than 100 pixels taller.
    EXPECT_LT(heights[0] + 100, heights[1]);
    // "Log (log.txt)" ticked: the log as UTF-16LE without a byte-order mark.
    const std::vector<uint8_t> bytes = testing::read_bytes(data.file("OSDlg_dbg.txt"));
    ASSERT_GE(bytes.size(), 4u);
    // Without a byte-order mark the file starts directly with the first character of the log, S as
    // a low byte and then a zero high byte.
    EXPECT_EQ(bytes[0], 'S');
    EXPECT_EQ(bytes[1], 0);
}

// The main window's start builds no device window: each is made when a command first needs it,
// except the packet dialog when packet logging is on from the start.
TEST_F(Downloads, DeviceWindowsAreMadeWhenFirstUsed) {
    // Packet dialogs are counted among all top-level widgets of the application.
    const auto packet_dialogs = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<PacketDialog*>(widget) != nullptr ? 1 : 0;
        return count;
    };
    SimulatedClip clip(kThreeSessions);
    open(clip.transport());
    EXPECT_TRUE(main_window.findChildren<QDialog*>().isEmpty());
    EXPECT_EQ(packet_dialogs(), 0);
    // Asking for the transfer window creates it, after which the main window has exactly one.
    transfer();
    EXPECT_EQ(main_window.findChildren<TransferDialog*>().size(), 1);

    devices.reset();
    DeviceOptions logging = options();
    // With packet_dump on, opening creates the packet dialog at once with logging already enabled.
    logging.packet_dump = 1;
    open(clip.transport(), logging);
    EXPECT_EQ(packet_dialogs(), 1);
    EXPECT_TRUE(packet_log().logging());
}

TEST_F(Downloads, ControlsHaveAccessibleNames) {
    SimulatedClip clip("id 01 02 03 04\n");
    open(clip.transport());
    EXPECT_EQ(transfer().progress_bar()->accessibleName(), "Progress");
    EXPECT_EQ(transfer().log_edit()->accessibleName(), "Transfer log");
    EXPECT_EQ(transfer().cancel_button()->accessibleName(), "Cancel");
    EXPECT_EQ(transfer().log_box()->accessibleName(), "Log (log.txt)");
    EXPECT_FALSE(transfer().step_label()->accessibleName().isEmpty());
    // Every focusable widget in the packet dialog that is not a window needs an accessible name;
    // labels without one are skipped.
    for (QWidget* widget : packet().findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(widget) && widget->accessibleName().isEmpty())
            continue;  // a plain label speaks its text
        // A focus policy of zero is Qt::NoFocus, which exempts the widget.
        if (widget->isWindow() || !widget->focusPolicy())
            continue;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    }
    for (auto* button : packet().findChildren<QAbstractButton*>()) {
        // Buttons whose text has a line break are exempt; all others must carry their text as
        // their accessible name.
        if (!button->text().contains(QLatin1Char('\n'))) {
            EXPECT_EQ(button->accessibleName(), button->text());
        }
    }
    EXPECT_EQ(packet().send_view()->accessibleName(), "Sent reports");
    EXPECT_EQ(packet().receive_view()->accessibleName(), "Received reports");
    EXPECT_EQ(packet().dump_view()->accessibleName(), "Memory image");
    EXPECT_EQ(packet().save_text_button()->accessibleName(), "Save txt (0)");
}

}  // namespace
}  // namespace kestrun
