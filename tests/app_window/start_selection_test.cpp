// The start options --select and --tab: after the initialisation the named workout is selected
// and loaded, and the named tab of the workout page is in front.
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app_fixture.h"
#include "browser/workout_browser.h"
#include "settings/library_state.h"
#include "ui/prompter.h"
#include "workout/folder_import.h"

namespace kestrun::testing {
namespace {

namespace fs = std::filesystem;

class StartSelectionTest : public AppTest {
protected:
    // Each test starts with a user folder holding two imported workouts, made from two GPX files
    // with two track points each.
    void SetUp() override {
        AppTest::SetUp();
        make_user_folder();
        const std::string folder = dir_.file("runs");
        fs::create_directories(folder);
        for (const char* time : {"2026-11-07T08:15:00Z", "2026-11-28T08:10:00Z"}) {
            // The first 10 characters of each time (the date) name the file; the second point
            // keeps the first 17 characters and adds 30Z, so 2026-11-07T08:15:00Z gives
            // 2026-11-07T08:15:30Z.
            std::ofstream(folder + "/" + std::string(time, 10) + ".gpx")
                << "<gpx><trk><trkseg><trkpt lat=\"47.3\" lon=\"8.5\"><time>" << time
                << "</time></trkpt><trkpt lat=\"47.31\" lon=\"8.51\"><time>"
                << std::string(time, 17) << "30Z</time></trkpt></trkseg></trk></gpx>";
        }
        LibraryPaths paths;
        paths.data_path = data_path();
        // The library paths must point at the test's data path before the import, so the workouts
        // are filed there.
        library_state().set_paths(paths);
        // Both files must import, or the tests below would look for workouts that are not there.
        ASSERT_EQ(import_workout_files(find_workout_files(folder), 0, {}).imported, 2u);
    }

    // Builds a window with the select name and the start tab as options, then runs initialise and
    // post_initialise in that order, as a real start does.
    std::unique_ptr<MainWindow> started(const std::string& select, StartTab tab) {
        MainWindowOptions options;
        options.prompter = &prompter_;
        options.quit_on_exit = false;
        options.select_workout = select;
        options.start_tab = tab;
        auto window = std::make_unique<MainWindow>(options);
        EXPECT_TRUE(window->initialise());
        window->post_initialise();
        return window;
    }
    ScriptedPrompter prompter_;
};

TEST_F(StartSelectionTest, NamedWorkoutIsLoadedWithTheNamedTabInFront) {
    // The name follows from the first GPX start time, 2026-11-07 08:15:00, written as year, month,
    // day, hour, minute and second.
    auto window = started("20261107081500.tkl", StartTab::kMap);
    WorkoutBrowser* browser = window->browser();
    ASSERT_NE(browser, nullptr);
    // Loading may finish after the start returns, so the comparison polls.
    QTRY_COMPARE(QString::fromStdString(fs::path(browser->loaded_path()).filename().string()),
                 QStringLiteral("20261107081500.tkl"));
    EXPECT_EQ(browser->lap_tabs()->currentWidget(), browser->map_page());
}

// An unknown name or no option leaves the page as a plain start leaves it.
TEST_F(StartSelectionTest, UnknownNameOrNoOptionsSelectNothing) {
    // The empty name stands for no option; the other name is a date with no workout.
    for (const char* name : {"", "20991231000000.tkl"}) {
        SCOPED_TRACE(name);
        auto window = started(name, StartTab::kNone);
        // A short wait gives any late selection the chance to appear before the checks.
        QTest::qWait(50);
        EXPECT_TRUE(window->browser()->tree()->selectedItems().isEmpty());
        EXPECT_EQ(window->browser()->lap_tabs()->currentIndex(), 0);
    }
}

}  // namespace
}  // namespace kestrun::testing
