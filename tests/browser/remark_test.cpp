// Editing the Remark: the name in the file changes and nothing else.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include "browser_fixture.h"

namespace kestrun::testing {
namespace {

// RemarkTest edits the Remark the way a user does, then checks the workout file on disk.
class RemarkTest : public BrowserTest {
protected:
    // Types a text into the Remark and leaves the field.
    void edit_remark(const std::string& text) {
        page_->remark()->setText(QString::fromStdString(text));
        leave_remark();
    }
    // sendEvent delivers the focus-out at once, so any save the page makes on leaving the field is
    // done when this returns.
    void leave_remark() {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(page_->remark(), &leave);
    }
    // Reads the file back with read_track_log and returns the name stored in it. Any result other
    // than kReadOk fails the test.
    static std::string name_in(const std::string& path) {
        TrackLog track;
        Workout workout;
        HeaderTimeShift shift;
        std::string name;
        EXPECT_EQ(read_track_log(path, &track, &workout, &shift, &name), kReadOk);
        return name;
    }
};

TEST_F(RemarkTest, ChangingTheNameRewritesOnlyTheNameAndSaysSo) {
    std::string path = stopwatch_workout({11, 2, 7, 9, 0, 0}, {60, 125, 190});
    const std::vector<uint8_t> before = read_bytes(path);
    page();
    select("2011/02/07_09:00:00");

    // The empty text equals the loaded name, so leaving the field writes nothing: no "File saved"
    // in pane 0 and the bytes are unchanged.
    edit_remark("");  // the text as loaded: nothing is written
    EXPECT_EQ(status.count(0), 0u);
    EXPECT_EQ(read_bytes(path), before);

    edit_remark("Evening intervals");
    EXPECT_EQ(status[0], "File saved");
    EXPECT_EQ(name_in(path), "Evening intervals");
    const std::vector<uint8_t> after = read_bytes(path);
    ASSERT_EQ(after.size(), before.size());
    // Header (48 bytes) and name block (144 bytes): only the name area may differ.
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Bytes 0–63 (the header plus the first 16 bytes of the name block) and bytes from 192 (48
        // + 144) onward must match; only bytes 64–191 may change.
        if (i < 48 + 16 || i >= 48 + 144) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }

    // Leaving the field again with the same changed text writes again.
    status.clear();
    // There is no new edit here, yet the field's text still differs from the loaded name, so
    // leaving it saves again.
    leave_remark();
    EXPECT_EQ(status[0], "File saved");
}

TEST_F(RemarkTest, GpsTrackKeepsEveryPointWhenRenamed) {
    std::string path = gps_workout(7, "Morning", 40);
    page();
    select("2011/02/07_08:25:50");
    edit_remark("Morning hills");
    TrackLog track;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    ASSERT_EQ(read_track_log(path, &track, &workout, &shift, &name), kReadOk);
    EXPECT_EQ(name, "Morning hills");
    EXPECT_EQ(track.size(), 40u);
    EXPECT_EQ(workout.lap_count_in_list(), 2u);
}

TEST_F(RemarkTest, FailedWriteSaysSoAndKeepsTheText) {
    std::string path = gps_workout(7, "Morning");
    page();
    select("2011/02/07_08:25:50");
    // With the file deleted the write fails: one message, the typed text stays in the field, and
    // pane 0 gets no "File saved".
    std::filesystem::remove(path);
    edit_remark("Lost");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].caption, "Message");
    EXPECT_EQ(prompter.messages()[0].text,
              "The name could not be saved in the workout file. Please try again.");
    EXPECT_EQ(page_->remark()->text().toStdString(), "Lost");
    EXPECT_EQ(status.count(0), 0u);
}

TEST_F(RemarkTest, NothingIsWrittenAfterTheTreeWasRebuilt) {
    std::string path = gps_workout(7, "Morning");
    const std::vector<uint8_t> before = read_bytes(path);
    page();
    select("2011/02/07_08:25:50");
    // After the tree is rebuilt, an edit to the Remark reaches no file and raises no prompt.
    page_->build_tree();
    page_->remark()->setText("Other");
    leave_remark();
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_TRUE(prompter.records().empty());
}

TEST_F(RemarkTest, SessionSummaryFileIsRenamedToo) {
    std::string path = session_file(4, "Track");
    page();
    select("2011/03/04_18:00:00");
    edit_remark("Track 400 m");
    Workout workout;
    std::string name;
    // read_session_file returns 0 on success; the three laps survive the rename.
    ASSERT_EQ(read_session_file(path, &workout, &name), 0);
    EXPECT_EQ(name, "Track 400 m");
    EXPECT_EQ(workout.lap_count_in_list(), 3u);
    EXPECT_EQ(status[0], "File saved");
}

}  // namespace
}  // namespace kestrun::testing
