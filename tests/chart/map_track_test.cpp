/*
 * Tests map_track, which turns a track log and its laps into map points with breaks, lap marks,
 * distances and bounds. Also tests what is built on it: colour scales and legends, the scale bar,
 * hover lookup in MapScene, and the SVG picture drawn by draw_map. Most tests use northbound,
 * whose positions step by 300 and 200 in units where 500000000 reads as 50°, with each point
 * adding 3 m.
 */
#include "chart/map_track.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/chart_fixture.h"
#include "chart/map_colour.h"
#include "chart/map_drawing.h"
#include "chart/map_layout.h"
#include "chart/map_scene.h"
#include "chart/svg_canvas.h"
#include "settings/language.h"

namespace kestrun {
namespace {

using testing::track_point_at;
using testing::workout_of_laps;

// A point a second running north-east from 50° N, 10° E; `missing` points have no position.
TrackLog northbound(int count, const std::vector<int>& missing = {}) {
    TrackLog track;
    for (int s = 0; s < count; ++s) {
        TrackPoint p = track_point_at(s, static_cast<uint16_t>(1000 + 10 * s),
                                      static_cast<uint8_t>(120 + s % 50), 100, 30);
        p.set_latitude(500000000 + 300 * s);
        p.set_longitude(100000000 + 200 * s);
        if (std::find(missing.begin(), missing.end(), s) != missing.end())
            p.set_longitude(TrackPoint::kNoPosition);
        track.add(p);
    }
    return track;
}

class MapTrackTest : public ::testing::Test {
protected:
    // The expected texts are English, so every test selects the built-in English strings first.
    void SetUp() override { UseBuiltInEnglish(); }
};

TEST_F(MapTrackTest, MissingPositionsBreakTheLineAndLapsMarkWhereTheyEnd) {
    TrackLog track = northbound(100, {40, 41});
    Workout workout = workout_of_laps({3000, 3000, 4000});  // laps end at 30 s, 60 s, 100 s
    MapTrack map = map_track(track, &workout, UnitSystem{});
    // Points 40 and 41 have no position and are left out, leaving 98. Map index 40 now holds track
    // point 42 and starts a new line.
    ASSERT_EQ(map.size(), 98u);
    EXPECT_EQ(map.source[40], 42u);
    EXPECT_TRUE(map.breaks[0]);
    EXPECT_TRUE(map.breaks[40]);
    EXPECT_EQ(std::count(map.breaks.begin(), map.breaks.end(), 1), 2);
    // Lap 1 ends at the point of second 30; lap 2 at second 60, two points earlier in the map.
    EXPECT_EQ(map.lap_ends, (std::vector<std::size_t>{30, 58}));
    EXPECT_FLOAT_EQ(map.seconds[58], 60);
    // 0.3 km is 100 steps of 3 m, so the steps of the two points without a position still count.
    // The third lap ends at 100 s, after the last point at 99 s, and gets no mark.
    EXPECT_NEAR(map.total_distance, 0.3, 1e-9);
    EXPECT_NEAR(map.distance[97], 0.3, 1e-6);
    EXPECT_NEAR(map.south_west.latitude, 50.0, 1e-9);
    // The east edge is the last point's longitude: 100000000 + 200 × 99 reads as 10.00198°.
    EXPECT_NEAR(map.north_east.longitude, 10.00198, 1e-9);
}

TEST_F(MapTrackTest, DescriptionSaysLengthEndsAndBox) {
    // Distances show two decimals and positions five, with N, S, E and W in place of signs.
    MapTrack map = map_track(northbound(100), nullptr, UnitSystem{});
    EXPECT_EQ(map_description(map),
              "A track of 0.30 km from 50.00000° N, 10.00000° E to 50.00297° N, 10.00198° E, "
              "within 50.00000° N, 10.00000° E and 50.00297° N, 10.00198° E.");
    EXPECT_EQ(position_text({-33.5, -70.25}), "33.50000° S, 70.25000° W");
    // A track with no position at all still gets a description, which says there is no GPS data.
    EXPECT_EQ(map_description(
                  map_track(northbound(10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), nullptr, UnitSystem{})),
              "No GPS data !");
}

TEST_F(MapTrackTest, ColourStepsLegendAndTheRareExtremesLeftOut) {
    TrackLog track = northbound(100);
    track.at(50).set_speed(60000);   // one wild reading of 600 km/h
    track.at(10).set_heart_rate(0);  // no reading
    MapTrack map = map_track(track, nullptr, UnitSystem{});

    MapColourScale speed = map_colour_scale(map, track, MapColouring::Speed, false);
    EXPECT_FALSE(speed.plain());
    // The 600 km/h reading is left out of the range. The other speeds, 1000 + 10 s hundredths of
    // km/h (10.00 to 19.90 km/h), set its ends.
    EXPECT_LT(speed.high, 25.0f);
    EXPECT_GE(speed.low, 10.0f);
    // Values outside the range clamp to the first or last step, and a missing value gets -1,
    // meaning no colour.
    EXPECT_EQ(speed.step_of(speed.low - 5), 0);
    EXPECT_EQ(speed.step_of(speed.high + 5), kMapColourSteps - 1);
    EXPECT_EQ(speed.step_of(std::nanf("")), -1);
    std::vector<MapLegendEntry> legend = map_legend(speed);
    ASSERT_EQ(legend.size(), static_cast<std::size_t>(kMapColourSteps));
    EXPECT_EQ(legend[0].text, map_value_text(speed, speed.low));
    EXPECT_EQ(map_legend_title(speed), "Speed");

    MapColourScale pace = map_colour_scale(map, track, MapColouring::Speed, true);
    EXPECT_EQ(map_legend_title(pace), "Pace");
    // Pace is 60 / speed: 12 km/h gives 05:00 min/km, and a speed of 0 gives dashes instead of
    // dividing by zero.
    EXPECT_EQ(map_value_text(pace, 12.0f), "05:00 min/km");
    EXPECT_EQ(map_value_text(pace, 0.0f), "--:-- min/km");

    MapColourScale heart = map_colour_scale(map, track, MapColouring::HeartRate, false);
    // A heart rate of 0 counts as no reading and becomes NaN in the values.
    EXPECT_TRUE(std::isnan(heart.values[10]));
    EXPECT_EQ(map_value_text(heart, 142), "142 bpm");

    for (std::size_t i = 0; i < track.size(); ++i)
        track.at(i).set_heart_rate(0);
    // With no heart-rate readings the scale is plain, and a plain scale has no legend.
    EXPECT_TRUE(map_colour_scale(map, track, MapColouring::HeartRate, false).plain());
    EXPECT_TRUE(map_legend(map_colour_scale(map, track, MapColouring::Plain, false)).empty());

    MapColouring parsed = MapColouring::Plain;
    EXPECT_TRUE(parse_map_colouring("hr", parsed));
    EXPECT_EQ(parsed, MapColouring::HeartRate);
    // Pace is chosen by map_colour_scale's last argument, not by a colouring name, so the word
    // pace does not parse.
    EXPECT_FALSE(parse_map_colouring("pace", parsed));
}

TEST_F(MapTrackTest, ScaleBarIsARoundLengthInTheUsersUnit) {
    // round_length_below rounds down to a round length: 7.3 gives 5, 0.031 gives 0.02, and 1000,
    // already round, stays.
    EXPECT_DOUBLE_EQ(round_length_below(7.3), 5);
    EXPECT_DOUBLE_EQ(round_length_below(0.031), 0.02);
    EXPECT_DOUBLE_EQ(round_length_below(1000), 1000);
    const struct {
        double zoom;
        uint8_t distance_unit;
        const char* text;
    } cases[] = {{15, 0, "500 m"},   {11, 0, "10 km"}, {6, 0, "200 km"},
                 {15, 1, "2000 ft"}, {11, 1, "5 mi"},  {11, 2, "5 nm"}};
    for (const auto& c : cases) {
        MapViewport view;
        view.center = project({0, 0});
        view.zoom = c.zoom;
        UnitSystem units;
        units.distance_unit = c.distance_unit;
        // At the equator, zoom 15 is about 4.78 m a pixel. So 200 pixels span about 955 m, and the
        // bar shows 500 m over about 105 pixels. distance_unit picks the unit family, as the case
        // texts show.
        MapScaleBar bar = map_scale_bar(view, units, 200);
        EXPECT_EQ(bar.text, c.text) << c.zoom;
        EXPECT_LE(bar.pixels, 200);
        EXPECT_GT(bar.pixels, 40);
    }
}

TEST_F(MapTrackTest, HoverFindsThePointAndTheChartsMomentFindsItsPoint) {
    TrackLog track = northbound(600);
    MapScene scene(track, nullptr, UnitSystem{}, MapColouring::Speed, false);
    MapViewport view = fit_bounds(scene.track().bounds, 800, 600);
    WorldPoint at = view.to_screen(scene.track().points[321]);
    // A point 0.2 pixels off point 321 finds it within the 8-pixel radius, while a point 60 pixels
    // off finds nothing.
    EXPECT_EQ(scene.nearest_point(view, at.x + 0.2, at.y - 0.2, 8), 321);
    EXPECT_EQ(scene.nearest_point(view, at.x + 60, at.y, 8), -1);
    // 321.5 s gives point 321. Times before or after the track clamp to its first or last point.
    EXPECT_EQ(scene.point_at_seconds(321.5), 321);
    EXPECT_EQ(scene.point_at_seconds(-4), 0);
    EXPECT_EQ(scene.point_at_seconds(1e9), 599);
    // 3 m a point: 0.3 km is reached at the hundredth point.
    EXPECT_EQ(scene.point_at_distance(0.3), 99);
    EXPECT_EQ(scene.point_at_distance(0), 0);
    // Point 75 is 75 s in. Its distance is 76 steps of 3 m, 0.228 km, shown as 0.23. Its speed of
    // 1000 + 750 hundredths is 17.5 km/h, and its heart rate is 120 + 75 % 50 = 145.
    EXPECT_EQ(map_point_text(scene, track, 75),
              "Time: 0:01:15 (08:01:15)\nDistance: 0.23 km\nSpeed: 17.5 km/h\n"
              "Heart rate: 145 bpm");
}

TEST_F(MapTrackTest, PictureHasTrackMarksLegendAndScale) {
    TrackLog track = northbound(600, {300});
    Workout workout = workout_of_laps({20000, 20000, 20000});
    MapScene scene(track, &workout, UnitSystem{}, MapColouring::Plain, false);
    MapViewport view = fit_bounds(scene.track().bounds, 800, 600);
    SvgCanvas canvas(800, 600, 12);
    draw_map(scene, view, canvas);
    std::string svg = canvas.document();
    // Two lines either side of the missing position, start, finish and two lap marks.
    auto count = [&svg](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1))
            ++n;
        return n;
    };
    // The missing position at 300 splits the line in two. The laps end at 200, 400 and 600 s, and
    // 600 s is past the last point at 599 s, so only laps 1 and 2 get marks.
    EXPECT_EQ(count("<polyline"), 2u);
    EXPECT_EQ(count("<circle"), 4u);
    EXPECT_NE(svg.find(">1</text>"), std::string::npos);
    EXPECT_NE(svg.find(">2</text>"), std::string::npos);
    EXPECT_NE(svg.find(" m</text>"), std::string::npos);
    // A plain colouring draws no legend, so no Speed title appears until set_colouring switches to
    // speed.
    EXPECT_EQ(svg.find("Speed"), std::string::npos);

    scene.set_colouring(track, MapColouring::Speed, false);
    SvgCanvas coloured(800, 600, 12);
    draw_map(scene, view, coloured);
    EXPECT_NE(coloured.document().find("Speed"), std::string::npos);
}

}  // namespace
}  // namespace kestrun
