/*
 * Drives the workout browser page through its fixture to check the lap-list tab widget: which
 * widget sits at each of its four tabs, when the heart-rate-zone tab is shown, and how the chart
 * tab builds late and follows the browser's selection. Each test writes its workout files first,
 * then calls page(), shows the page and selects items by their text. The last test saves and
 * reloads the user's profile, then makes a fresh page, to check that the chart's legend choices
 * come back.
 */
#include <QTabWidget>
#include <QTest>

#include "browser/browser_fixture.h"
#include "browser/zone_bars.h"
#include "chart/ui/chart_view.h"
#include "settings/current_settings.h"
#include "settings/settings_store.h"

namespace kestrun {
namespace {

class ChartPageTest : public testing::BrowserTest {
protected:
    // Every test starts from an empty profile, so chart options left by another test cannot change
    // the defaults these expectations rely on.
    void SetUp() override { set_current_user_profile(UserProfile{}); }
    ChartView& chart() { return *page_->chart(); }
    // Index 1 is the "Chart" tab, as the first test pins down; the page is shown first so the
    // chart can build once its tab is current.
    void show_chart_tab() {
        page_->show();
        page_->lap_tabs()->setCurrentIndex(1);
    }
};

TEST_F(ChartPageTest, TabsInTheLapListsPlace) {
    WorkoutBrowser& p = page();
    ASSERT_EQ(p.lap_tabs()->count(), 4);
    EXPECT_EQ(p.lap_tabs()->tabText(0), "Laps");
    EXPECT_EQ(p.lap_tabs()->tabText(1), "Chart");
    EXPECT_EQ(p.lap_tabs()->tabText(2), "Map");
    EXPECT_EQ(p.lap_tabs()->widget(0), p.lap_list());
    EXPECT_EQ(p.lap_tabs()->widget(1), p.chart());
    EXPECT_EQ(p.lap_tabs()->widget(2), p.map_page());
    // The heart-rate zones: a tab shown only for a workout with heart rate.
    EXPECT_EQ(p.lap_tabs()->tabText(3), "Heart-rate zones");
    EXPECT_FALSE(p.lap_tabs()->isTabVisible(3));
    EXPECT_EQ(p.lap_tabs()->currentIndex(), 0);
}

TEST_F(ChartPageTest, ZoneTabShowsForAWorkoutWithHeartRate) {
    // This stopwatch workout has no heart rate; selecting it at the end must hide the zone tab
    // again.
    stopwatch_workout({11, 2, 7, 8, 25, 50}, {60, 125, 185});
    Workout workout;
    workout.summary.set_start(11, 2, 9, 8, 0, 0);
    TrackLog track;
    // Twenty points two seconds apart: ten at 120 bpm, then ten at 175. Each reading lasts until
    // the next point, so 120 gets 10 × 2 = 20 s and 175 gets 9 × 2 = 18 s, the last point adding
    // no time.
    for (int i = 0; i < 20; ++i) {
        TrackPoint p;
        p.set_datetime(11, 2, 9, 7, 0, static_cast<uint8_t>(i * 2));
        p.set_latitude(475000000 + i * 1000);
        p.set_longitude(85000000);
        p.set_heart_rate(static_cast<uint8_t>(i < 10 ? 120 : 175));
        track.add(p);
    }
    std::string file_name;
    // The track file is written before page(), so the page finds it when it loads its workout
    // list.
    ASSERT_EQ(write_track_log(workout, track, "hr", 1.0, file_name), 0);
    page();
    page_->show();
    // The item's text is the start time set on the summary above.
    select("2011/02/09_08:00:00");
    EXPECT_TRUE(page_->lap_tabs()->isTabVisible(3));
    EXPECT_EQ(page_->zone_bars()->times().seconds[1], 20u);  // 120 bpm of 190: zone 2
    EXPECT_EQ(page_->zone_bars()->times().seconds[4], 18u);  // 175 bpm: zone 5, the last none
    select("2011/02/07_08:25:50");
    EXPECT_FALSE(page_->lap_tabs()->isTabVisible(3));
}

TEST_F(ChartPageTest, ChartFollowsTheSelectionAndIsMadeOnlyWhenShown) {
    stopwatch_workout({11, 2, 7, 8, 25, 50}, {60, 125, 185});
    gps_workout(9, "ride", 700);
    page();
    page_->show();
    select("2011/02/07_08:25:50");
    // The "Laps" tab is in front: the chart waits.
    EXPECT_FALSE(chart().built());
    EXPECT_FALSE(chart().is_track_chart());

    // Making the chart tab current starts the build; QTRY waits because the build may finish later
    // in the event loop.
    page_->lap_tabs()->setCurrentIndex(1);
    QTRY_VERIFY(chart().built());
    EXPECT_EQ(chart().accessibleName(), "Lap chart");
    EXPECT_EQ(chart().accessibleDescription(),
              "3 laps, fastest lap 3 in 01:00.00, slowest lap 2 in 01:05.00, average 01:01.79");

    select("2011/02/09_08:25:50");
    EXPECT_TRUE(chart().is_track_chart());
    EXPECT_TRUE(chart().built());
    EXPECT_EQ(chart().accessibleName(), "Track chart");
    EXPECT_EQ(chart().track_data().point_count, 700u);
    EXPECT_EQ(chart().track_data().lap_count, 2u);

    // A year item empties the lists, and the chart with them.
    select("2011");
    EXPECT_EQ(chart().accessibleDescription(), "No workout loaded");
}

TEST_F(ChartPageTest, SessionSummaryFileShowsItsLaps) {
    session_file(4, "intervals");
    page();
    show_chart_tab();
    select("2011/03/04_18:00:00");
    QTRY_VERIFY(chart().built());
    EXPECT_EQ(chart().lap_data().bars.size(), 3u);
    EXPECT_TRUE(chart().accessibleDescription().startsWith("3 laps"));
}

TEST_F(ChartPageTest, LegendChoiceSurvivesARestart) {
    gps_workout(9, "ride", 100);
    page();
    show_chart_tab();
    select("2011/02/09_08:25:50");
    ASSERT_TRUE(chart().is_track_chart());
    // The menu's actions are found by object name; triggering them changes the chart's options,
    // which the settings save below must carry.
    std::unique_ptr<QMenu> menu(chart().build_context_menu());
    QAction* heart_rate = menu->findChild<QAction*>("showHeartRate");
    QAction* smoothing = menu->findChild<QAction*>("smoothing");
    ASSERT_TRUE(heart_rate && smoothing);
    heart_rate->trigger();
    smoothing->trigger();
    menu.reset();  // it belongs to the chart, which goes with the page

    // The exit saves the settings; the next start loads them before the page is made.
    AppSettings settings;
    settings.current_user = "user";
    SaveSettings(settings);
    set_current_user_profile(LoadUserProfile("user", user_folder()));
    // A new page makes a new chart that reads its options from the loaded profile; Speed is on by
    // default and stays on.
    page_.reset();
    page();
    EXPECT_TRUE(chart().options().shows(ChartSeries::HeartRate));
    EXPECT_TRUE(chart().options().shows(ChartSeries::Speed));
    EXPECT_TRUE(chart().options().smoothing);
}

}  // namespace
}  // namespace kestrun
