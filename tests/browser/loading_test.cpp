// Selecting workouts: what the Remark and the two lists show for each kind of file.
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <thread>

#include "browser_fixture.h"

namespace kestrun::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// LoadingTest adds to BrowserTest two pieces of expected data: the lap ends of a twenty-lap
// stopwatch workout, and the summary rows shown when no workout is loaded.
class LoadingTest : public BrowserTest {
protected:
    // Builds twenty lap ends 65 apart, from 65 to 1300. Read as seconds, they give the 21:40 total
    // that StopwatchWorkoutShowsItsLaps expects: 20 × 65 s = 1300 s.
    std::vector<int> twenty_laps() const {
        std::vector<int> ends;
        for (int i = 1; i <= 20; ++i)
            ends.push_back(65 * i);
        return ends;
    }
    // Every summary value is three dashes when nothing is loaded. The row order is fixed, so index
    // 1 is always the lap count.
    const Rows kEmptySummary = {{"Total time", "---"},
                                {"No. of laps", "---"},
                                {"Fast lap", "---"},
                                {"Avg. lap time", "---"}};
};

TEST_F(LoadingTest, AtStartTheSummaryShowsDashesAndNothingIsLoaded) {
    page();
    EXPECT_EQ(rows(page_->summary_list()), kEmptySummary);
    EXPECT_EQ(page_->lap_list()->rowCount(), 0);
    EXPECT_EQ(page_->loaded_workout(), nullptr);
}

TEST_F(LoadingTest, StopwatchWorkoutShowsItsLaps) {
    stopwatch_workout({11, 2, 7, 9, 0, 0}, twenty_laps());
    page();
    select("2011/02/07_09:00:00");
    // Laps 2 to 20 all take 01:05.00, and the expected fast lap is lap 20, so a tie goes to the
    // later lap.
    EXPECT_EQ(rows(page_->summary_list()), (Rows{{"Total time", "21:40.37"},
                                                 {"No. of laps", "20"},
                                                 {"Fast lap", "Lap 20 ( 01:05.00 )"},
                                                 {"Avg. lap time", "01:05.01"}}));
    Rows laps = rows(page_->lap_list());
    ASSERT_EQ(laps.size(), 20u);
    EXPECT_EQ(laps[0], (std::vector<std::string>{"1", "01:05.37", "01:05.37"}));
    EXPECT_EQ(laps[1], (std::vector<std::string>{"2", "01:05.00", "02:10.37"}));
    EXPECT_EQ(laps[19], (std::vector<std::string>{"20", "01:05.00", "21:40.37"}));
    EXPECT_EQ(page_->remark()->text().toStdString(), "");
}

// Each round loads the workout again before selecting the folder, so the check sees filled lists
// being emptied rather than lists that were already empty.
TEST_F(LoadingTest, FoldersEmptyTheRemarkAndBothLists) {
    gps_workout(7, "Morning");
    page();
    for (const char* folder : {"2011", "02"}) {
        select("2011/02/07_08:25:50");
        ASSERT_EQ(page_->remark()->text().toStdString(), "Morning");
        ASSERT_EQ(page_->lap_list()->rowCount(), 2);
        select(folder);
        EXPECT_EQ(page_->remark()->text().toStdString(), "") << folder;
        EXPECT_EQ(page_->summary_list()->rowCount(), 0) << folder;
        EXPECT_EQ(page_->lap_list()->rowCount(), 0) << folder;
    }
}

TEST_F(LoadingTest, QuickSeriesOfSelectionsLoadsOnlyTheLast) {
    gps_workout(7, "Seventh");
    gps_workout(8, "Eighth");
    gps_workout(9, "Ninth");
    // The firmware text in pane 5 serves as the load counter for this test.
    switches.debug_level = 1;  // every load shows the firmware version in pane 5
    int loads = 0;
    page();
    page_->tree()->expandAll();
    for (const char* text : {"2011/02/07_08:25:50", "2011/02/08_08:25:50", "2011/02/09_08:25:50"}) {
        // Pane 5 is cleared before each selection, so status.count(5) shows only a load started by
        // that selection.
        status.erase(5);
        page_->tree()->setCurrentItem(item(text));
        // 15 ms is short of the load delay, so no load starts between the three selections.
        timers.advance(std::chrono::milliseconds(15));
        loads += status.count(5) ? 1 : 0;
    }
    EXPECT_EQ(loads, 0);
    // Five more milliseconds make 20 ms since the last selection. Only then does one load run, and
    // it is for the ninth workout.
    timers.advance(std::chrono::milliseconds(5));
    EXPECT_EQ(status[5], "File f/w ver=1.00");
    EXPECT_EQ(page_->remark()->text().toStdString(), "Ninth");
}

// The item texts put session_file(4, ...) on 2011/03/04 and gps_workout(7, ...) on 2011/02/07. The
// stopwatch workout is shown first, so the session load must replace an already loaded workout.
TEST_F(LoadingTest, SessionSummaryFileShowsItsLaps) {
    session_file(4, "Track session");
    stopwatch_workout({11, 2, 7, 9, 0, 0}, {60});
    page();
    select("2011/02/07_09:00:00");
    select("2011/03/04_18:00:00");
    EXPECT_EQ(page_->remark()->text().toStdString(), "Track session");
    EXPECT_EQ(rows(page_->lap_list()), (Rows{{"1", "04:00.00", "04:00.00"},
                                             {"2", "04:00.00", "08:00.00"},
                                             {"3", "04:00.00", "12:00.00"}}));
    // Index 1 is the "No. of laps" row, in the order of kEmptySummary.
    EXPECT_EQ(rows(page_->summary_list())[1], (std::vector<std::string>{"No. of laps", "3"}));
}

// Both broken files clear the page and put a status text in pane 0. Only the session summary (.ss)
// also raises a message box, with the caption "Message" and no icon.
TEST_F(LoadingTest, UnreadableFilesLeaveNothingOfThePreviousWorkout) {
    gps_workout(7, "Morning");
    put_file("2011/02/20110220000000.tkl", "not a track log");
    put_file("2011/03/20110301000000.ss", "not a lap file");
    page();
    struct Case {
        const char* item;
        const char* status;
        std::vector<std::string> messages;
    } cases[] = {
        {"2011/02/20_00:00:00", "The workout file '20110220000000.tkl' could not be read.", {}},
        {"2011/03/01_00:00:00",
         "The workout file '20110301000000.ss' could not be read.",
         {"Error in loading session summary file '20110301000000.ss' !"}},
    };
    for (const Case& c : cases) {
        // Reloading Morning each round gives every bad file a loaded workout to wipe out.
        select("2011/02/07_08:25:50");
        ASSERT_EQ(page_->lap_list()->rowCount(), 2);
        // Cleared so that message_texts() holds only what this selection raised.
        prompter.clear();
        select(c.item);
        EXPECT_EQ(page_->remark()->text().toStdString(), "") << c.item;
        EXPECT_EQ(page_->summary_list()->rowCount(), 0) << c.item;
        EXPECT_EQ(page_->lap_list()->rowCount(), 0) << c.item;
        EXPECT_EQ(page_->loaded_workout(), nullptr) << c.item;
        EXPECT_EQ(status[0], c.status);
        EXPECT_EQ(message_texts(), c.messages);
        if (!c.messages.empty()) {
            EXPECT_EQ(prompter.messages()[0].caption, "Message");
            EXPECT_EQ(prompter.messages()[0].icon, PromptIcon::None);
        }
    }
}

TEST_F(LoadingTest, OlderKindsOfFilesSayTheyCannotBeShown) {
    gps_workout(7, "Morning");
    for (const char* name : {"20110101000000.lbk", "20110102000000.trl", "20110103000000.chr"})
        put_file(std::string("2011/01/") + name);
    page();
    for (const char* text : {"2011/01/01_00:00:00", "2011/01/02_00:00:00", "2011/01/03_00:00:00"}) {
        select("2011/02/07_08:25:50");
        // Pane 0 is erased so that a text from an earlier round cannot satisfy the check.
        status.erase(0);
        select(text);
        EXPECT_EQ(page_->lap_list()->rowCount(), 0) << text;
        EXPECT_EQ(page_->summary_list()->rowCount(), 0) << text;
        EXPECT_EQ(status[0], "This kind of workout file cannot be shown.") << text;
    }
}

TEST_F(LoadingTest, FirmwareVersionOnlyWithADebugLevel) {
    gps_workout(7, "Morning");
    page();
    select("2011/02/07_08:25:50");
    EXPECT_EQ(status.count(5), 0u);
    switches.debug_level = 1;
    // Selecting the folder in between makes the reselected workout load again, now with
    // debug_level 1.
    select("2011");
    select("2011/02/07_08:25:50");
    EXPECT_EQ(status[5], "File f/w ver=1.00");
}

// release_tracks_later arms a one-shot 200 ms timer. At 199 ms nothing is dropped. At 200 ms the
// cleaned and working tracks are emptied, while the display track and the raw data stay.
TEST_F(LoadingTest, ReleaseTimerDropsOnlyTheCleanedAndWorkingTracks) {
    gps_workout(7, "Morning");
    page();
    select("2011/02/07_08:25:50");
    ASSERT_NE(page_->loaded_workout(), nullptr);
    ASSERT_FALSE(page_->loaded_workout()->tracks.cleaned.empty());
    page_->release_tracks_later();
    timers.advance(std::chrono::milliseconds(199));
    EXPECT_FALSE(page_->loaded_workout()->tracks.cleaned.empty());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(page_->loaded_workout()->tracks.cleaned.empty());
    EXPECT_TRUE(page_->loaded_workout()->tracks.working.empty());
    EXPECT_FALSE(page_->loaded_workout()->tracks.display.empty());
    EXPECT_FALSE(page_->loaded_workout()->raw.empty());
    EXPECT_FALSE(timers.is_running(kTrackReleaseTimer)) << "the timer fires once";
}

TEST_F(LoadingTest, BackgroundLoadsShowOnlyTheLastSelection) {
    gps_workout(7, "Seventh");
    gps_workout(8, "Eighth");
    page();
    // The fixture's page is dropped and replaced by one built from services that read on a worker
    // thread.
    page_.reset();
    // A page that reads its files on a worker thread, as the program's does.
    // Every shown load writes the firmware version into pane 5, which outlives the page.
    switches.debug_level = 1;
    BrowserServices services;
    services.timers = &timers;
    services.switches = [this] { return switches; };
    services.status_text = [this](int pane, const std::string& text) { status[pane] = text; };
    services.load_in_background = true;
    page_ = std::make_unique<WorkoutBrowser>(std::move(services));
    page_->build_tree();
    select("2011/02/07_08:25:50");
    select("2011/02/08_08:25:50");
    // Right after the two back-to-back selections nothing is loaded yet, because the read is still
    // on the worker.
    EXPECT_EQ(page_->loaded_workout(), nullptr) << "nothing is shown before the file is read";
    // qWaitFor runs the event loop for up to 10 s, which lets the worker's queued result reach the
    // page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page_->loaded_workout() != nullptr; }, 10000));
    EXPECT_EQ(page_->remark()->text().toStdString(), "Eighth");
    EXPECT_EQ(page_->lap_list()->rowCount(), 2);
    EXPECT_EQ(status[5], "File f/w ver=1.00");

    // Results still on their way to a page that is gone are dropped: the load runs to its end,
    // and nothing of it reaches the page's services.
    select("2011/02/07_08:25:50");
    // The page is destroyed while the reload of the 7th is still pending. Status is then cleared,
    // so any late write by that load would show.
    page_.reset();
    status.clear();
    // This waits for the worker threads and then delivers any queued events, so a result on its
    // way would have arrived before the check.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(status.empty());
}

// The one-thread pool is held by a blocking task until release is set. The three loads therefore
// queue up, and the reading hook shows that only the last one opens its file.
TEST_F(LoadingTest, LoadsPassedOverBeforeTheyBeginAreNeverRead) {
    gps_workout(6, "Sixth");
    gps_workout(7, "Seventh");
    gps_workout(8, "Eighth", 300);
    switches.debug_level = 1;
    page();
    page_.reset();
    // One reading thread, held busy while the user arrows through three workouts.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::atomic<bool> release{false};
    pool.start([&release] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::mutex read_mutex;
    std::vector<std::string> read;
    BrowserServices services;
    services.timers = &timers;
    services.switches = [this] { return switches; };
    services.status_text = [this](int pane, const std::string& text) { status[pane] = text; };
    services.load_in_background = true;
    services.load_pool = &pool;
    services.reading = [&](const std::string& path) {
        std::lock_guard<std::mutex> lock(read_mutex);
        // Only the file name after the last '/' is kept, under a lock because the hook runs on the
        // pool's thread.
        read.push_back(path.substr(path.find_last_of('/') + 1));
    };
    page_ = std::make_unique<WorkoutBrowser>(std::move(services));
    page_->build_tree();
    select("2011/02/06_08:25:50");
    select("2011/02/07_08:25:50");
    select("2011/02/08_08:25:50");
    release = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return page_->loaded_workout() != nullptr; }, 10000));
    pool.waitForDone();
    EXPECT_EQ(page_->remark()->text().toStdString(), "Eighth");
    EXPECT_EQ(read, std::vector<std::string>{"20110208082550.tkl"});
    // The firmware version shown is the one the load read.
    EXPECT_EQ(status[5], "File f/w ver=1.00");
}

}  // namespace
}  // namespace kestrun::testing
