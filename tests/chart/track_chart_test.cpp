/*
 * Tests the pure data step behind the track chart: track_chart_data turns a TrackLog, an optional
 * workout for lap ends, a unit system and chart options into per-series envelopes of min/max
 * columns, the x-axis range, totals and lap boundaries. track_chart_description then turns that
 * result into one sentence. Where a last argument equals the point count, each point gets its own
 * column, so single readings can be checked by index. The cases cover unit conversion, missing
 * readings, odd clocks, lap marks, a million points folded into columns, smoothing and the text.
 */
#include "chart/track_chart.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/chart_fixture.h"
#include "settings/language.h"

namespace kestrun {
namespace {

using testing::lap_ending_at;
using testing::track_point_at;

ChartOptions options_for(ChartXAxis axis, bool pace = false, bool smoothing = false) {
    ChartOptions options;
    options.x_axis = axis;
    options.pace = pace;
    options.smoothing = smoothing;
    // Legend {1, 2, 3} turns on all three series, speed, heart rate and altitude, so every
    // envelope is filled.
    options.legend = {1, 2, 3};
    return options;
}

// A steady track: one point a second for `seconds` seconds at 10 km/h (2.8 m a second).
TrackLog steady_track(int seconds) {
    TrackLog track;
    // Points run from 0 to seconds inclusive, so steady_track(180) holds 181 points.
    for (int s = 0; s <= seconds; ++s)
        track.add(track_point_at(s, 1000, 140, 100, 28));
    return track;
}

// One conversion case: a raw speed and altitude go in, and the speed (or pace) maximum and
// altitude minimum the chart should show come out.
struct UnitCase {
    const char* what;
    UnitSystem units;
    bool pace;
    uint16_t speed;
    int16_t altitude;
    float shown_speed;
    float shown_altitude;
};

TEST(TrackChart, SeriesInTheUsersUnits) {
    // 1000 is 10 km/h: 6.214 mph or 5.4 knots; 1200 is 12 km/h, a pace of 60 / 12 = 5 min/km. -12
    // m is -39.372 ft. Heart rate is never converted.
    const UnitCase cases[] = {
        {"metric", {0, 0, 0, 0}, false, 1000, -12, 10.0f, -12.0f},
        {"miles and feet", {1, 1, 1, 0}, false, 1000, -12, 6.214f, -39.372f},
        {"knots", {2, 2, 0, 0}, false, 1000, 50, 5.4f, 50.0f},
        {"pace per km", {0, 0, 0, 0}, true, 1200, 0, 5.0f, 0.0f},
        {"pace per mile", {1, 1, 1, 0}, true, 1000, 0, 60.0f / 6.214f, 0.0f},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrackLog track;
        track.add(track_point_at(0, c.speed, 150, c.altitude, 10));
        track.add(track_point_at(1, c.speed, 150, c.altitude, 10));
        TrackChartData data =
            track_chart_data(track, nullptr, c.units, options_for(ChartXAxis::Time, c.pace));
        EXPECT_NEAR(data.speed.max, c.shown_speed, 1e-3);
        EXPECT_NEAR(data.altitude.min, c.shown_altitude, 1e-3);
        EXPECT_EQ(data.heart_rate.max, 150.0f);
    }
}

TEST(TrackChart, MissingReadingsAreGapsNotZeros) {
    TrackLog track;
    track.add(track_point_at(0, 1000, 140, 100, 10));
    // Its 30 km/h and altitude of 9000 are dropped for lack of a position, but its 150 bpm counts,
    // as the heart-rate max shows.
    TrackPoint no_position = track_point_at(1, 3000, 150, 9000, 10);
    no_position.set_longitude(TrackPoint::kNoPosition);
    track.add(no_position);                            // heart rate only
    track.add(track_point_at(2, 0, 0, 120, 10));       // standing, no heart rate
    track.add(track_point_at(3, 1200, 255, 110, 10));  // 255 bpm is no reading
    // One column per point: columns[1] is the point without a position and columns[2] the standing
    // one, which follows that gap and so is not joined to it.
    TrackChartData speed = track_chart_data(track, nullptr, {}, options_for(ChartXAxis::Time), 4);
    EXPECT_EQ(speed.speed.max, 12.0f);  // not the 30 km/h of the point without a position
    EXPECT_EQ(speed.speed.min, 0.0f);   // standing still is a speed
    EXPECT_EQ(speed.altitude.max, 120.0f);
    EXPECT_EQ(speed.heart_rate.min, 140.0f);
    EXPECT_EQ(speed.heart_rate.max, 150.0f);
    EXPECT_TRUE(speed.speed.columns[1].empty());
    EXPECT_FALSE(speed.speed.columns[2].joined);

    // As pace, standing still has no pace at all rather than an endless one.
    TrackChartData pace =
        track_chart_data(track, nullptr, {}, options_for(ChartXAxis::Time, true), 4);
    EXPECT_TRUE(pace.speed.columns[2].empty());
    // Pace is the inverse of speed: 10 km/h gives 6 min/km and 12 km/h gives 5.
    EXPECT_EQ(pace.speed.max, 6.0f);
    EXPECT_EQ(pace.speed.min, 5.0f);
}

TEST(TrackChart, ElapsedTimeAndDistanceAxes) {
    TrackLog track;
    // Across midnight at the end of a year, with a point whose clock went back.
    TrackPoint a = track_point_at(0, 1000, 140, 0, 0);
    a.set_datetime(10, 12, 31, 23, 59, 50);
    TrackPoint b = a;
    b.set_datetime(11, 1, 1, 0, 0, 10);
    b.set_step_distance(20000);  // 2 km
    TrackPoint back = b;
    back.set_datetime(11, 1, 1, 0, 0, 5);
    back.set_step_distance(10000);
    // Feb 30 is no valid date, so this point has no date-time, and its step distance is 0.
    TrackPoint invalid = b;
    invalid.set_datetime(11, 2, 30, 0, 0, 0);
    invalid.set_step_distance(0);
    for (const TrackPoint& p : {a, b, back, invalid})
        track.add(p);

    TrackChartData by_time = track_chart_data(track, nullptr, {}, options_for(ChartXAxis::Time));
    // The axis ends at the last point with a date-time; the time never runs back.
    EXPECT_EQ(by_time.x_max, 15.0);
    EXPECT_EQ(by_time.total_seconds, 20.0);
    // The undated point still reads 10 km/h and fills the last column.
    EXPECT_EQ(by_time.speed.columns.back().max, 10.0f);
    // 2 km + 1 km of step distance; the undated point adds nothing.
    EXPECT_DOUBLE_EQ(by_time.total_distance, 3.0);

    UnitSystem miles{1, 1, 1, 3600};
    TrackChartData by_distance =
        track_chart_data(track, nullptr, miles, options_for(ChartXAxis::Distance));
    EXPECT_NEAR(by_distance.x_max, 3.0 * 0.621369949495, 1e-9);
}

TEST(TrackChart, LapBoundariesOnBothAxes) {
    TrackLog track = steady_track(180);
    Workout workout;
    // Lap ends are in hundredths of a second: 60, 120 and 180 s, on a track from 0 to 180 s.
    for (uint32_t end : {6000u, 12000u, 18000u})
        workout.add_lap(lap_ending_at(end));

    TrackChartData by_time = track_chart_data(track, &workout, {}, options_for(ChartXAxis::Time));
    EXPECT_EQ(by_time.lap_boundaries, (std::vector<double>{60, 120}));  // not the end of the last
    EXPECT_EQ(by_time.lap_count, 3u);

    TrackChartData by_distance =
        track_chart_data(track, &workout, {}, options_for(ChartXAxis::Distance));
    ASSERT_EQ(by_distance.lap_boundaries.size(), 2u);
    // Points 0 to 60 each carry a 2.8 m step, so 61 × 0.0028 km lie before the first boundary.
    EXPECT_NEAR(by_distance.lap_boundaries[0], 61 * 0.0028, 1e-9);  // distance at 60 s
    EXPECT_NEAR(by_distance.lap_boundaries[1], 121 * 0.0028, 1e-9);

    // Laps beyond the track's end mark nothing.
    Workout longer;
    // 500 s and 600 s, both past the track's 180 s.
    longer.add_lap(lap_ending_at(50000));
    longer.add_lap(lap_ending_at(60000));
    EXPECT_TRUE(
        track_chart_data(track, &longer, {}, options_for(ChartXAxis::Time)).lap_boundaries.empty());
}

TEST(TrackChart, MillionPointsKeepEveryPeak) {
    TrackLog track;
    // Times wrap every 3600 points while distance keeps growing, so the distance axis is used.
    track.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
        auto speed = static_cast<uint16_t>(1000 + (i % 100));
        uint8_t bpm = 140;
        if (i == 777777)
            bpm = 201;  // one beat of alarm among a million
        if (i == 5)
            speed = 4000;
        track.add(track_point_at(i % 3600, speed, bpm, 50, 10));
    }
    TrackChartData data = track_chart_data(track, nullptr, {}, options_for(ChartXAxis::Distance));
    EXPECT_EQ(data.heart_rate.columns.size(), kTrackChartColumns);
    EXPECT_EQ(data.heart_rate.max, 201.0f);
    EXPECT_EQ(data.speed.max, 40.0f);
    // Folding the kTrackChartColumns columns into 640 for drawing keeps each column's max, so the
    // single 201 reading is still the highest.
    Envelope shown = merge_envelope(data.heart_rate, 640);
    float highest = 0;
    for (const EnvelopeColumn& c : shown.columns)
        highest = std::max(highest, c.max);
    EXPECT_EQ(highest, 201.0f);
}

TEST(TrackChart, SmoothingAveragesNeighboursAndKeepsGaps) {
    TrackLog track = steady_track(40);
    track.at(20).set_heart_rate(250);  // one spike of 110 above 140
    track.at(35).set_heart_rate(0);
    // A window of five readings on each side: 250 spread over eleven readings lifts the average by
    // 110 / 11 = 10.
    TrackChartData smooth =
        track_chart_data(track, nullptr, {}, options_for(ChartXAxis::Time, false, true), 41);
    // Eleven readings around the spike share it.
    EXPECT_NEAR(smooth.heart_rate.max, 140 + 110 / 11.0, 1e-3);
    // A zero heart rate is no reading and stays a gap after smoothing.
    EXPECT_TRUE(smooth.heart_rate.columns[35].empty());
    // The neighbours of the gap average the ten readings they have.
    EXPECT_EQ(smooth.heart_rate.columns[34].max, 140.0f);

    TrackChartData raw = track_chart_data(track, nullptr, {}, options_for(ChartXAxis::Time), 41);
    EXPECT_EQ(raw.heart_rate.max, 250.0f);
}

TEST(TrackChart, DescriptionNamesWhatIsShown) {
    UseBuiltInEnglish();
    // 3724 points of 2.8 m make 10427.2 m, shown as 10.43 km or 6.48 miles; the last point, at
    // 3723 s, reads 1:02:03.
    TrackLog track = steady_track(3723);
    track.at(100).set_speed(1530);
    track.at(200).set_altitude(230);
    Workout workout;
    for (uint32_t end : {100000u, 200000u, 372300u})
        workout.add_lap(lap_ending_at(end));
    ChartOptions options = options_for(ChartXAxis::Distance);
    // Speed and altitude only, so heart rate is left out of the text; laps ending at 1000, 2000
    // and 3723 s count as 3.
    options.legend = {1, 3};
    TrackChartData data = track_chart_data(track, &workout, {}, options);
    EXPECT_EQ(track_chart_description(data, options),
              "10.43 km in 1:02:03. Speed from 10.0 km/h to 15.3 km/h. "
              "Altitude from 100 m to 230 m. 3 laps.");

    options.pace = true;
    // Only heart rate is shown now, so the pace choice leaves no trace in the sentence.
    options.legend = {2};
    data = track_chart_data(track, &workout, {1, 1, 1, 0}, options);
    EXPECT_EQ(track_chart_description(data, options),
              "6.48 mile in 1:02:03. Heart rate from 140 bpm to 140 bpm. 3 laps.");
    // Empty data reads as no track points rather than zeros.
    EXPECT_EQ(track_chart_description(TrackChartData{}, options), "No track points");
}

}  // namespace
}  // namespace kestrun
