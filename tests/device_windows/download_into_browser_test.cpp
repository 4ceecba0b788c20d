// Data transfer > Receive watch data as the user sees it: the workout browser shows the new
// workouts and loads the last one.
#include <QTableWidget>
#include <QTreeWidget>

#include "browser/workout_browser.h"
#include "device_fixture.h"

namespace kestrun {
namespace {

using testing::SimulatedClip;
using DownloadIntoBrowser = testing::DeviceRig;

// Counts the leaves under an item: an item with no children counts as one file, and a folder item
// adds only what lies beneath it.
int files_in_tree(QTreeWidgetItem* item) {
    int files = item->childCount() == 0 ? 1 : 0;
    for (int i = 0; i < item->childCount(); ++i)
        files += files_in_tree(item->child(i));
    return files;
}

// The browser starts on an empty library; downloading two sessions must add exactly two files to
// the tree and load the newer one, whose three laps fill the lap list.
TEST_F(DownloadIntoBrowser, NewWorkoutsAppearAndTheLastIsLoaded) {
    SimulatedClip clip(
        "session 2011-02-07 08:25:50\nlaps 12 0:01:28.40\n"
        "session 2011-02-09 18:02:11\nlap 0:04:12.55\nlap 0:09:00.00\nlap 0:12:00.00\n");
    QtTimerHost page_timers;
    BrowserServices services;
    services.timers = &page_timers;
    services.switches = [] { return BrowserSwitches{}; };
    WorkoutBrowser browser(std::move(services));
    browser.refresh_library();
    EXPECT_EQ(browser.tree()->topLevelItemCount(), 0);

    DeviceOptions o = options();
    DeviceHooks hooks;
    // This hook hands each downloaded path to the browser, which is how its tree learns of the new
    // files.
    hooks.refresh_after_download = [&](const std::string& path) {
        browser.refresh_after_download(path);
    };
    devices = std::make_unique<DeviceWindows>(&main_window, prompter, clip.transport(),
                                              std::move(hooks), std::move(o));
    devices->receive_watch_data();
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(last_message(), "Data transfer is completed");

    int files = 0;
    for (int i = 0; i < browser.tree()->topLevelItemCount(); ++i)
        files += files_in_tree(browser.tree()->topLevelItem(i));
    EXPECT_EQ(files, 2);
    ASSERT_TRUE(testing::wait_until([&] { return browser.loaded_workout() != nullptr; }));
    // The loaded path holds the second session's start date and time as digits, so the workout
    // loaded is the later one.
    EXPECT_NE(browser.loaded_path().find("20110209180211"), std::string::npos)
        << browser.loaded_path();
    EXPECT_EQ(browser.lap_list()->rowCount(), 3);
}

}  // namespace
}  // namespace kestrun
