// The packet dialog against the simulated clip: its views and logs, typed commands, the full
// memory read and the memory image.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "device_fixture.h"

namespace kestrun {
namespace {

using testing::SimulatedClip;
using Packets = testing::DeviceRig;

// The one-session scenario shared by the tests that need a clip that answers: an id line, one
// session and three laps.
const char kOneSession[] = "id 4B 53 01 07\nsession 2011-02-07 08:25:50\nlaps 3 0:01:00.00\n";

// The steps build on each other: one dialog goes through logging off, on, and receive off, so the
// counts and the recorder grow from 0 lines to 2 and then to 3.
TEST_F(Packets, ViewsAndLogsFollowTheLoggingSwitches) {
    SimulatedClip clip(kOneSession);
    open(clip.transport());
    packet().show();
    // The link must be open before usb_reset and the other operations; without a clip the same
    // calls only prompt, as the test without a clip shows.
    packet().open_connection();
    EXPECT_EQ(last_message(), "Open connection Success ");
    EXPECT_EQ(packet().state_label()->text(), "Port open");

    // Logging off: the link copies nothing, so nothing changes while reports are exchanged. The
    // handshake waits for its answer, and a copy would have been posted before the answer counted.
    packet().log_box()->setChecked(false);
    packet().usb_reset();
    ASSERT_EQ(transfer().controller().link()->last_answer_code(), kAnswerHandshake);
    // stay_quiet lets any queued copy reach the dialog, so the empty checks below show that none
    // was posted, not just that none has arrived yet.
    testing::stay_quiet();
    EXPECT_TRUE(packet().send_view()->toPlainText().isEmpty());
    EXPECT_EQ(packet().sent_count()->text(), "0");
    EXPECT_TRUE(packet().recorder().text_lines().empty());

    // Logging on: the handshake 64 and its answer 65 in both views and both logs.
    packet().log_box()->setChecked(true);
    // Switching Log on enables the per-direction box, which the receive-off step below relies on.
    EXPECT_TRUE(packet().tx_box()->isEnabled());
    packet().usb_reset();
    // Only the received label is awaited; the sent label is checked right after it without a wait
    // of its own.
    ASSERT_TRUE(testing::wait_until([&] { return !packet().last_received()->text().isEmpty(); }));
    EXPECT_TRUE(packet().last_sent()->text().endsWith(QStringLiteral(" 01 64 ")) ||
                packet().last_sent()->text().contains(QStringLiteral(" 01 64 ")))
        << packet().last_sent()->text().toStdString();
    EXPECT_TRUE(packet().last_received()->text().contains(QStringLiteral(" 01 65 ")));
    // After one exchange with both directions logged, the recorder holds one line per direction.
    EXPECT_EQ(packet().sent_count()->text(), "4");
    EXPECT_EQ(packet().recorder().text_lines().size(), 2u);
    // The answer may overtake the copy of the request on their way to the dialog.
    std::vector<std::string> kinds;
    // Only the first five characters, the RX or TX prefix, are compared, and they are sorted so
    // arrival order does not matter.
    for (const std::string& line : packet().recorder().text_lines())
        kinds.push_back(line.substr(0, 5));
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"RX : ", "TX : "}));
    // The button's accessible name carries the recorded line count, 2 here.
    EXPECT_EQ(packet().save_text_button()->accessibleName(), "Save txt (2)");

    // Received logging off: only sent reports are copied. Once the clip's answer has counted,
    // its copy would have been posted already.
    packet().rx_box()->setChecked(false);
    // This request adds one TX line, while its RX copy is not recorded, so the total becomes 3.
    packet().send_read_segment();
    // Both conditions are required: the answer code shows the clip replied, and the third line
    // shows the request's copy arrived.
    ASSERT_TRUE(testing::wait_until([&] {
        return transfer().controller().link()->last_answer_code() == kAnswerClip &&
               packet().recorder().text_lines().size() >= 3;
    }));
    testing::stay_quiet();
    EXPECT_EQ(packet().recorder().text_lines().size(), 3u);
    // The first figure, 9, equals the size of tx.bin written below.
    EXPECT_EQ(packet().save_binary_button()->accessibleName(), "Save bin (9,4)");

    // Save txt and Save bin (only the send log while receive logging is off).
    prompter.answer_save(data.file("packets.txt"));
    packet().save_text_log();
    EXPECT_EQ(last_message(), "Write log file is completed !");
    const std::string packets_text = testing::text_of(data.file("packets.txt"));
    // One line per recorded entry: three entries give three newline characters.
    EXPECT_EQ(std::count(packets_text.begin(), packets_text.end(), '\n'), 3);
    prompter.answer_save(data.file("tx.bin"));
    const std::size_t prompts = prompter.records().size();
    packet().save_binary_logs();
    // Exactly one new save prompt: only the send log is written, since receive logging is off.
    EXPECT_EQ(prompter.records().size(), prompts + 1);
    EXPECT_EQ(testing::read_bytes(data.file("tx.bin")).size(), 9u);

    // "Close connection" keeps the Log box as it was.
    packet().close_connection();
    // Closing the connection leaves the Log box checked.
    EXPECT_TRUE(packet().log_box()->isChecked());
    EXPECT_EQ(packet().state_label()->text(), "port closed");
    EXPECT_EQ(last_message(), "Close connection");
    packet().clear_logs();
    packet().clear_views();
    // clear_logs resets both figures of the Save bin name to (0,0), and clear_views empties the
    // views.
    EXPECT_EQ(packet().save_binary_button()->accessibleName(), "Save bin (0,0)");
    EXPECT_TRUE(packet().send_view()->toPlainText().isEmpty());
}

// Each case either raises exactly one message and sends nothing, or sends without any message; for
// 0200 1008 the four bytes 02 00 10 08 go out after a leading 03, with length 05, and for 02 0G 10
// parsing stops at 0G, so only 02 follows the 03.
TEST_F(Packets, TypedCommandsAreCheckedBeforeAnythingIsSent) {
    SimulatedClip clip(kOneSession);
    open(clip.transport());
    packet().log_box()->setChecked(true);
    struct Case {
        const char* text;
        std::string message;  // empty: sent, no message
        QString sent_payload;
    };
    const Case cases[] = {
        {"", "Pls. enter the CMD string !", {}},
        {"02 00 10 08 01",
         "Error in input packet !\r\n[01] - Get segment address\r\n[02 00 12 05] - read 5 bytes "
         "at 0x1200",
         {}},
        {"zz", "No valid input data !", {}},
        {"0200 1008", "", QStringLiteral("05 03 02 00 10 08 ")},
        {"02 0G 10", "", QStringLiteral("02 03 02 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Prompts and views are cleared for every case, so a message count of one and an empty
        // last_sent refer to this case alone.
        prompter.clear();
        packet().clear_views();
        packet().command_edit()->setText(QString::fromUtf8(c.text));
        packet().send_command();
        if (!c.message.empty()) {
            ASSERT_EQ(prompter.messages().size(), 1u);
            EXPECT_EQ(prompter.messages()[0].text, c.message);
            EXPECT_TRUE(packet().last_sent()->text().isEmpty());
            continue;
        }
        EXPECT_TRUE(prompter.messages().empty());
        // The sent copy shows up later, so it is awaited before its text is compared.
        ASSERT_TRUE(testing::wait_until([&] { return !packet().last_sent()->text().isEmpty(); }));
        // Sequence byte, then the length and the payload.
        EXPECT_EQ(packet().last_sent()->text().mid(3, c.sent_payload.size()), c.sent_payload);
    }
}

// A socket path with nothing behind it gives a transport that never connects, so each operation
// listed must give the same single Error prompt and open_connection must fail.
TEST_F(Packets, LinkOperationsWithoutAClipAskForAConnection) {
    SimClipTransport nowhere(data.file("none.sock"));
    open(nowhere);
    const std::function<void()> operations[] = {
        [&] { packet().close_connection(); },  [&] { packet().usb_reset(); },
        [&] { packet().send_read_segment(); }, [&] { packet().read_memory(); },
        [&] { packet().send_command(); },
    };
    for (const auto& operation : operations) {
        prompter.clear();
        operation();
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].text, "Please open connection first !");
        EXPECT_EQ(prompter.messages()[0].caption, "Error");
    }
    packet().open_connection();
    EXPECT_EQ(last_message(), "Open connection FAIL ");
    // After a failed open the state label keeps its placeholder.
    EXPECT_EQ(packet().state_label()->text(), "---");
}

TEST_F(Packets, FullReadFillsTheImage) {
    SimulatedClip clip(kOneSession);
    open(clip.transport());
    packet().pause_edit()->setText(QStringLiteral("0"));
    packet().read_memory();
    ASSERT_TRUE(testing::wait_until([&] { return !prompter.messages().empty(); }));
    EXPECT_EQ(last_message(), "Read 8k EEPROM is completed !");
    EXPECT_EQ(prompter.messages()[0].caption, "Kestrun");
    // The dialog's image must equal the clip's memory byte for byte.
    EXPECT_TRUE(std::equal(packet().image().begin(), packet().image().end(), clip.image().begin()));
    EXPECT_EQ(packet().read_status()->text(), "Read EEPROM 0x1FE0");
    EXPECT_TRUE(packet().dump_view()->toPlainText().startsWith(
        QStringLiteral("0000-%1 ").arg(clip.image()[0], 2, 16, QLatin1Char('0')).toUpper()));

    prompter.answer_save(data.file("image.bin"));
    // save_image writes the image exactly as read, with no header.
    packet().save_image();
    EXPECT_EQ(last_message(), "File is saved !");
    EXPECT_EQ(testing::read_bytes(data.file("image.bin")),
              std::vector<uint8_t>(clip.image().begin(), clip.image().end()));
}

TEST_F(Packets, ReadThatTimesOutInPieceTenSaysWhereItStoppedAndKeepsTheBytes) {
    // The clip stays silent on report 10, so the read stops partway with an error.
    SimulatedClip clip(kOneSession, {{clipsim::FaultKind::kSilent, 10}});
    open(clip.transport());
    packet().open_connection();
    prompter.clear();
    packet().pause_edit()->setText(QStringLiteral("0"));
    // Filling the image with 00 first makes bytes past the stop point recognisable as not read.
    packet().fill_edit()->setText(QStringLiteral("00"));
    packet().fill_image();
    packet().read_memory();
    ASSERT_TRUE(testing::wait_until([&] { return !prompter.messages().empty(); }));
    EXPECT_EQ(last_message(),
              "Read 8k EEPROM stopped at address 0x0168, error code = 0x1230 !\r\n"
              "The bytes read so far are kept.");
    EXPECT_EQ(prompter.messages()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(packet().read_status()->text(), "Error code = 0x1230");
    // Everything before the stop address 0x168 matches the clip, so the bytes read so far are
    // kept.
    EXPECT_TRUE(std::equal(packet().image().begin(), packet().image().begin() + 0x168,
                           clip.image().begin()));
    // A byte 40 past the stop still holds the fill value, so nothing was written after the
    // failure.
    EXPECT_EQ(packet().image()[0x168 + 40], 0x00);
}

// A running download owns the link: the buttons that would open, close or use it are off and
// say why, and clicking them leaves the download alone to its end.
TEST_F(Packets, LinkButtonsRestWhileADownloadRuns) {
    // 200 laps and the given timing arguments keep the download running long enough to inspect and
    // click the buttons.
    SimulatedClip clip("session 2011-03-01 06:00:00\nlaps 200 0:00:30.00\n", {},
                       std::chrono::milliseconds(1800), std::chrono::microseconds(2000));
    open(clip.transport());
    packet().show();
    for (QPushButton* button : packet().link_buttons()) {
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(button->toolTip().isEmpty());
    }
    devices->receive_watch_data();
    // The link exists only once the download has started; its pointer is kept to show later that
    // nothing replaced it.
    ASSERT_TRUE(testing::wait_until([&] { return transfer().controller().link() != nullptr; }));
    const StopwatchLink* link = transfer().controller().link();
    for (QPushButton* button : packet().link_buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->toolTip(), "Not available while a transfer runs");
        // Both a simulated mouse click and click() are tried on each disabled button, and neither
        // may act.
        QTest::mouseClick(button, Qt::LeftButton);
        button->click();
    }
    // Called directly, as a shortcut would, the operations refuse as well.
    packet().open_connection();
    packet().close_connection();
    // The same link and no prompts show that neither call touched the running download.
    EXPECT_EQ(transfer().controller().link(), link);
    EXPECT_TRUE(prompter.messages().empty());

    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(last_message(), "Data transfer is completed");
    EXPECT_EQ(files_in("2011"), std::vector<std::string>{"20110301060000.tkl"});
    // After the end every link button is enabled again, with its tooltip cleared.
    for (QPushButton* button : packet().link_buttons()) {
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(button->toolTip().isEmpty());
    }
}

// Lower-case hex is accepted: a5 fills all 1024 dump lines of 8 bytes, 0x2000 bytes, up to the
// line at 1FF8.
TEST_F(Packets, FillTakesAHexadecimalValueOnly) {
    SimClipTransport nowhere(data.file("none.sock"));
    open(nowhere);
    packet().fill_edit()->setText(QStringLiteral("a5"));
    packet().fill_image();
    const QStringList lines = packet().dump_view()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1024);
    EXPECT_EQ(lines[0], "0000-A5 A5 A5 A5 A5 A5 A5 A5");
    EXPECT_EQ(lines[1023], "1FF8-A5 A5 A5 A5 A5 A5 A5 A5");
    EXPECT_TRUE(prompter.messages().empty());

    packet().fill_edit()->setText(QStringLiteral("zz"));
    packet().fill_image();
    // An invalid value only prompts: the image byte checked afterwards still holds A5.
    EXPECT_EQ(last_message(), "Please enter the fill value as a hexadecimal number (00 to FF) !");
    EXPECT_EQ(packet().image()[4000], 0xA5);
}

}  // namespace
}  // namespace kestrun
