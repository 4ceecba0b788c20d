// File > Import and File > Export through the prompter, and the page's outside connections:
// Google Earth, the download follow-up, the stored layout and the accessible names.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <thread>

#include "browser_fixture.h"
#include "export/google_earth_desktop.h"
#include "platform/background_job.h"
#include "settings/settings_keys.h"

namespace kestrun::testing {
namespace {

namespace fs = std::filesystem;

class ImportExportTest : public BrowserTest {};

// The workout is moved out of the library and its year folder removed, so the tree starts empty
// and the import has something to copy in.
TEST_F(ImportExportTest, ImportCopiesIntoTheLibraryAndSelectsTheWorkout) {
    const std::string outside = dir_.file("run.tkl");
    fs::rename(gps_workout(7, "Morning"), outside);
    fs::remove_all(user_folder() + "/2011");
    page();
    EXPECT_TRUE(tree_texts().empty());

    prompter.answer_open({outside});
    page_->import_workouts();
    // Two records: the open dialog with its filter list, then the done message.
    ASSERT_EQ(prompter.records().size(), 2u);
    EXPECT_EQ(prompter.records()[0].file.filters,
              (std::vector<std::string>{"Workout files (*.tkl *.ss *.gpx *.tcx *.fit)",
                                        "Lap file (*.tkl)", "Session summary file (*.ss)",
                                        "GPS exchange file (*.gpx)", "Training Center file (*.tcx)",
                                        "FIT files (*.fit)"}));
    EXPECT_EQ(message_texts(), std::vector<std::string>{"Import file is done"});
    EXPECT_TRUE(file_exists(user_folder() + "/2011/02/20110207082550.tkl"));
    ASSERT_NE(page_->tree()->currentItem(), nullptr);
    EXPECT_EQ(page_->tree()->currentItem()->text(0).toStdString(), "2011/02/07_08:25:50");
    timers.advance(std::chrono::milliseconds(20));
    EXPECT_EQ(page_->remark()->text().toStdString(), "Morning");

    // Importing the same file again meets the copy already there and names it in an error.
    prompter.clear();
    prompter.answer_open({outside});
    page_->import_workouts();
    EXPECT_EQ(message_texts(),
              std::vector<std::string>{"File exist error !\r\n\r\n20110207082550.tkl"});

    prompter.clear();
    // With no open answer queued the dialog comes back cancelled, so only the dialog is recorded
    // and nothing follows.
    page_->import_workouts();  // cancelled
    EXPECT_EQ(prompter.records().size(), 1u);
}

// Import and export run as a job off the window thread; a cancel leaves nothing in the library.
TEST_F(ImportExportTest, ACancelledImportOrExportLeavesNothingBehind) {
    const std::string outside = dir_.file("run.tkl");
    fs::rename(gps_workout(7, "Morning"), outside);
    fs::remove_all(user_folder() + "/2011");
    std::vector<std::string> titles;
    bool runner_on_window_thread = false;
    // Cancelling before start and setting cancelled act as a user cancel that comes before any
    // work, so the library must stay as it was.
    run_job = [&](BackgroundJob& job, const std::string& title, bool& cancelled) {
        titles.push_back(title);
        job.cancel();  // the user cancels before the work got anywhere
        cancelled = true;
        job.start();
        job.wait();
        return job.result();
    };
    page();
    prompter.answer_open({outside});
    page_->import_workouts();
    EXPECT_EQ(titles, std::vector<std::string>{"Import"});
    EXPECT_FALSE(fs::exists(user_folder() + "/2011"));
    EXPECT_TRUE(tree_texts().empty());
    EXPECT_TRUE(message_texts().empty());
    EXPECT_EQ(status[0], "Import cancelled; nothing more was added to the library");

    // Not cancelled: the import lands and is selected.
    const std::thread::id window_thread = std::this_thread::get_id();
    run_job = [&](BackgroundJob& job, const std::string&, bool&) {
        job.start();
        job.wait();
        return job.result();
    };
    // The page is rebuilt before the next runner is used.
    page_.reset();
    page();
    prompter.clear();
    prompter.answer_open({outside});
    page_->import_workouts();
    EXPECT_TRUE(file_exists(user_folder() + "/2011/02/20110207082550.tkl"));
    ASSERT_NE(page_->tree()->currentItem(), nullptr);
    EXPECT_EQ(page_->tree()->currentItem()->text(0).toStdString(), "2011/02/07_08:25:50");

    // A cancelled export writes nothing.
    run_job = [&](BackgroundJob& job, const std::string&, bool& cancelled) {
        job.cancel();
        cancelled = true;
        job.start();
        job.wait();
        // Records where the runner itself was called: on the test's thread, which is the window's
        // thread.
        runner_on_window_thread = std::this_thread::get_id() == window_thread;
        return job.result();
    };
    page_.reset();
    page();
    select("2011/02/07_08:25:50");
    prompter.clear();
    prompter.answer_save(dir_.file("out.gpx"));
    page_->export_workout();
    EXPECT_FALSE(file_exists(dir_.file("out.gpx")));
    EXPECT_EQ(status[0], "Export cancelled; nothing was written");
    EXPECT_TRUE(runner_on_window_thread);
}

// The chosen name's extension picks the format, case ignored, so laps.CSV writes the lap table and
// copy.tkl a copy; laps.txt matches none and is refused with nothing written. Every case opens one
// dialog suggesting the file name and offering four filters.
TEST_F(ImportExportTest, ExportWritesWhatTheChosenNameAsks) {
    gps_workout(7, "Morning");
    session_file(4, "Track");
    page();
    select("2011/02/07_08:25:50");
    struct Case {
        std::string chosen;
        std::string status;
        bool written;
    } cases[] = {
        {dir_.file("laps.CSV"), "File saved", true},
        {dir_.file("copy.tkl"), "File saved", true},
        {dir_.file("laps.txt"), "Choose a file name ending in .tkl, .csv, .gpx or .tcx", false},
    };
    for (const Case& c : cases) {
        prompter.clear();
        prompter.answer_save(c.chosen);
        page_->export_workout();
        ASSERT_EQ(prompter.records().size(), 1u);
        EXPECT_EQ(prompter.records()[0].file.file_name, "20110207082550");
        EXPECT_EQ(prompter.records()[0].file.filters.size(), 4u);
        EXPECT_EQ(status[0], c.status) << c.chosen;
        EXPECT_EQ(file_exists(c.chosen), c.written) << c.chosen;
    }
    const std::vector<uint8_t> csv = read_bytes(dir_.file("laps.CSV"));
    ASSERT_GE(csv.size(), 2u);
    // The CSV starts with FF FE, the UTF-16 little-endian byte order mark.
    EXPECT_EQ(csv[0], 0xFF);
    EXPECT_EQ(csv[1], 0xFE);

    // A folder is not exported: no dialog.
    prompter.clear();
    select("02");
    page_->export_workout();
    EXPECT_TRUE(prompter.records().empty());
}

// A session summary offers only CSV and TCX; each written file is checked by prefix with
// rfind(prefix, 0) == 0, and a .gpx name is refused with nothing written.
TEST_F(ImportExportTest, ASessionSummaryExportsItsLapTableOrItsLapsAsTcx) {
    session_file(4, "Track");
    page();
    select("2011/03/04_18:00:00");
    struct Case {
        std::string chosen;
        std::string status;
        const char* starts_with;  // null: nothing written
    } cases[] = {
        {dir_.file("laps.csv"), "File saved", "\xff\xfe"},
        {dir_.file("laps.tcx"), "File saved",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Training"},
        {dir_.file("laps.gpx"),
         "A session summary file is exported as a lap table (.csv) or as TCX (.tcx) only", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        prompter.clear();
        prompter.answer_save(c.chosen);
        menu_answer = kMenuExport;
        right_click("2011/03/04_18:00:00");
        ASSERT_EQ(prompter.records().size(), 1u);
        EXPECT_EQ(prompter.records()[0].file.filters,
                  (std::vector<std::string>{"Comma-separated values file (*.csv)",
                                            "Training Center file (*.tcx)"}));
        EXPECT_EQ(status[0], c.status);
        if (!c.starts_with) {
            EXPECT_FALSE(file_exists(c.chosen));
            continue;
        }
        const std::vector<uint8_t> bytes = read_bytes(c.chosen);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.rfind(c.starts_with, 0), 0u);
    }
    const std::vector<uint8_t> tcx = read_bytes(dir_.file("laps.tcx"));
    const std::string text(tcx.begin(), tcx.end());
    // Three laps, no points.
    std::size_t laps = 0;
    // Searching "<Lap " with its space counts lap elements only, not other tags that merely start
    // with Lap.
    for (std::size_t at = text.find("<Lap "); at != std::string::npos;
         at = text.find("<Lap ", at + 1))
        ++laps;
    EXPECT_EQ(laps, 3u);
    EXPECT_EQ(text.find("<Trackpoint>"), std::string::npos);
}

// The two-digit year 11 makes a 2011 workout and its two split values make the two lap rows; the
// timer advance lets the selection made by the refresh load.
TEST_F(ImportExportTest, AfterADownloadTheLastWrittenWorkoutIsSelectedAndLoaded) {
    page();
    std::string written = stopwatch_workout({11, 2, 7, 9, 0, 0}, {60, 125});
    page_->refresh_after_download(written);
    timers.advance(std::chrono::milliseconds(20));
    ASSERT_NE(page_->loaded_workout(), nullptr);
    EXPECT_EQ(page_->loaded_path(), written);
    EXPECT_EQ(page_->lap_list()->rowCount(), 2);
}

// Mode 1 launches on selection; the stored warn setting is zeroed at the start and the end so the
// one-time offer starts fresh and leaves nothing for other tests. The KML is written beside the
// test files, named after the remark.
TEST_F(ImportExportTest, SingleClickLaunchShowsGpsWorkoutsInGoogleEarthOrTheKmlApplication) {
    write_google_earth_warn_disable(0);
    gps_workout(7, "Morning");
    stopwatch_workout({11, 2, 8, 9, 0, 0}, {60});
    switches.google_earth_mode = 1;
    page();

    desktop.executables = {kGoogleEarthInstallPath};
    select("2011/02/07_08:25:50");
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, kGoogleEarthInstallPath);
    EXPECT_EQ(launcher.started[0].arguments, std::vector<std::string>{dir_.file("Morning.kml")});
    EXPECT_TRUE(file_exists(dir_.file("Morning.kml")));

    select("2011/02/08_09:00:00");  // a stopwatch workout has no positions
    EXPECT_EQ(status[0], "No GPS data !");
    // The stopwatch workout starts nothing, the count staying at one.
    EXPECT_EQ(launcher.started.size(), 1u);

    desktop.executables.clear();
    desktop.applications[kKmlMimeType] = "marble_kml.desktop";
    select("2011/02/07_08:25:50");
    EXPECT_EQ(launcher.opened_urls, std::vector<std::string>{"file://" + dir_.file("Morning.kml")});

    // Neither: the download page is offered once.
    desktop.applications.clear();
    // The four selections alternate so each one changes the current item; only the first reaches
    // the offer, and Cancel opens no page, so the one URL is still the KML application's and the
    // warn setting is stored as 1.
    prompter.answer_message(kPromptCancel);
    select("2011/02/08_09:00:00");
    select("2011/02/07_08:25:50");
    select("2011/02/08_09:00:00");
    select("2011/02/07_08:25:50");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].buttons, unsigned{kPromptOk | kPromptCancel});
    EXPECT_EQ(launcher.opened_urls.size(), 1u);
    EXPECT_EQ(read_google_earth_warn_disable(), 1);

    // "Double-click launch" starts nothing on selection.
    switches.google_earth_mode = 2;
    desktop.executables = {kGoogleEarthInstallPath};
    select("2011/02/08_09:00:00");
    select("2011/02/07_08:25:50");
    // The program is available, yet the count stays at the one start from the first selection.
    EXPECT_EQ(launcher.started.size(), 1u);
    write_google_earth_warn_disable(0);
}

// Each named control must carry an accessible name; the test expects the English text.
TEST_F(ImportExportTest, ControlsHaveNamesInTheCurrentLanguage) {
    page();
    struct Case {
        const char* object;
        const char* name;
    } cases[] = {
        {"calendar", "Calendar"},
        {"activityBox", "Activity"},
        {"addActivity", "Add activity"},
        {"deleteActivity", "Delete activity"},
        {"renameActivity", "Rename activity"},
        {"workoutTree", "Workouts"},
        {"remark", "Remark"},
        {"lapSummary", "Lap summary"},
        {"lapList", "Laps"},
        {"memoryDump", "Memory dump"},
    };
    for (const Case& c : cases) {
        QWidget* widget = page_->findChild<QWidget*>(c.object);
        ASSERT_NE(widget, nullptr) << c.object;
        EXPECT_EQ(widget->accessibleName().toStdString(), c.name) << c.object;
    }
    EXPECT_EQ(page_->findChild<QLabel*>("remarkLabel")->text().toStdString(), "Remark");
    EXPECT_EQ(page_->activity_box()->itemText(0).toStdString(), "Default");
}

// The page is rebuilt per case after setting the switches and shown, since Qt reports a widget
// visible only when its window is shown; the RAM button follows dump_ram_mode and the four debug
// buttons show only at debug level 2, not 1.
TEST_F(ImportExportTest, SwitchesShowTheRamAndDebugButtons) {
    struct Case {
        bool dump_ram;
        int debug_level;
    } cases[] = {{false, 0}, {true, 1}, {false, 2}};
    for (const Case& c : cases) {
        page_.reset();
        switches.dump_ram_mode = c.dump_ram;
        switches.debug_level = c.debug_level;
        page();
        page_->show();
        EXPECT_EQ(page_->findChild<QPushButton*>("memoryDump")->isVisible(), c.dump_ram);
        for (const char* debug : {"debug_S", "debug_L", "debug_j1", "debug_j2"})
            EXPECT_EQ(page_->findChild<QPushButton*>(debug)->isVisible(), c.debug_level == 2);
    }
    page_.reset();
    switches.dump_ram_mode = true;
    page();
    // A click on the RAM button must emit memory_dump_requested exactly once.
    QSignalSpy spy(page_.get(), &WorkoutBrowser::memory_dump_requested);
    page_->findChild<QPushButton*>("memoryDump")->click();
    EXPECT_EQ(spy.count(), 1);
}

// The page is shown before storing so the controls have their rectangles; the separator count
// fixes how many entries are written, so adding or dropping a control id changes it.
TEST_F(ImportExportTest, StoredLayoutListsEveryControlId) {
    page();
    page_->show();
    page_->store_layout();
    std::string layout;
    ASSERT_TRUE(read_controls_layout(layout));
    EXPECT_EQ(std::count(layout.begin(), layout.end(), '|'), 56);
    EXPECT_EQ(layout.rfind("1118,", 0), 0u);
    EXPECT_NE(layout.find("|10000,0,0,0,0|"), std::string::npos);
    EXPECT_EQ(layout.find("|1023,0,0,0,0|") != std::string::npos, true);
    EXPECT_EQ(layout.find("|1126,0,0,0,0|"), std::string::npos) << "the tree has a rectangle";
}

}  // namespace
}  // namespace kestrun::testing
