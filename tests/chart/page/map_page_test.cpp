/*
 * Checks the map tab of the workout browser: the map widget exists only after its tab is first
 * made current, then follows the selection between a GPS workout, a stopwatch workout without
 * positions and a year item. A second test checks that the chart and map on the page share one
 * moment. SetUp resets both the profile and the saved map settings, so colouring or download
 * choices from other tests don't carry over.
 */
#include <QAccessible>
#include <QTabWidget>
#include <QTest>

#include "browser/browser_fixture.h"
#include "chart/ui/chart_view.h"
#include "chart/ui/track_map_view.h"
#include "settings/current_settings.h"
#include "settings/map_settings.h"

namespace kestrun {
namespace {

class MapPageTest : public testing::BrowserTest {
protected:
    void SetUp() override {
        set_current_user_profile(UserProfile{});
        save_map_settings(MapSettings{});
    }
};

TEST_F(MapPageTest, MapIsMadeWhenItsTabIsFirstShownAndFollowsTheSelection) {
    stopwatch_workout({11, 2, 7, 8, 25, 50}, {60, 125, 185});
    gps_workout(9, "ride", 700);
    page();
    page_->show();
    select("2011/02/09_08:25:50");
    // Before its tab is shown the page has made no map at all, not just an unbuilt one.
    EXPECT_EQ(page_->map(), nullptr);

    page_->lap_tabs()->setCurrentIndex(2);
    ASSERT_NE(page_->map(), nullptr);
    TrackMapView& map = *page_->map();
    QTRY_VERIFY(map.built());
    EXPECT_EQ(map.accessibleName(), "Track map");
    EXPECT_TRUE(map.accessibleDescription().startsWith("A track of "))
        << map.accessibleDescription().toStdString();
    EXPECT_TRUE(map.accessibleDescription().contains("47.50000° N, 8.50000° E"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&map);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Track map");
    ASSERT_NE(map.scene(), nullptr);
    EXPECT_EQ(map.scene()->track().size(), 700u);

    // The stopwatch workout has no positions, and the year item empties the lists; reselecting the
    // ride brings its 700 points back.
    select("2011/02/07_08:25:50");
    EXPECT_EQ(map.accessibleDescription(), "No GPS data !");
    select("2011");
    EXPECT_EQ(map.accessibleDescription(), "No workout loaded");
    select("2011/02/09_08:25:50");
    EXPECT_EQ(map.scene()->track().size(), 700u);
}

TEST_F(MapPageTest, ChartAndMapShareTheMomentOnThePage) {
    gps_workout(9, "ride", 700);
    page();
    page_->show();
    select("2011/02/09_08:25:50");
    page_->lap_tabs()->setCurrentIndex(2);
    TrackMapView& map = *page_->map();
    QTRY_VERIFY(map.built());
    // The chart's pointer, as the chart reports it, marks the map's point of that moment (the
    // fixture's points carry no distance, so the chart runs over time).
    ChartView& chart = *page_->chart();
    // The chart's tab is never shown here, so it is built directly; over time, x_max / 2 is the
    // middle of 700 points a second apart, about point 350.
    ChartOptions options = chart.options();
    options.x_axis = ChartXAxis::Time;
    chart.set_options(options);
    chart.ensure_built();
    emit chart.cursor_moved(chart.track_data().x_max / 2);
    EXPECT_NEAR(map.marked_point(), 350, 5);
    // A cursor of -1 means the pointer left the chart, and the map clears its mark.
    emit chart.cursor_moved(-1);
    EXPECT_EQ(map.marked_point(), -1);
}

}  // namespace
}  // namespace kestrun
