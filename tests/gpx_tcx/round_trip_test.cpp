// Export a workout file, read the document back: the same points, and the same laps as far as
// each format carries them (TCX: lap times to the hundredth, distances, heart rates; GPX: one
// segment per lap, whose ends are its last points' whole seconds).
#include <gtest/gtest.h>

#include "export/workout_export.h"
#include "fixtures.h"
#include "support/temp_dir.h"
#include "workout/statistics.h"
#include "workout/workout_xml.h"

namespace kestrun {
namespace {

using namespace gpx_testing;

struct RoundTrip : ::testing::Test {
    testing::TempDir dir;
    Workout workout = three_point_workout();
    TrackLog track = three_point_track();

    // Exports the file of `workout` and `track` to `name` and reads the document back.
    ImportedWorkout export_and_read(const std::string& name) {
        const std::string source = dir.file("20110207082550.tkl");
        write_workout_file(source, workout, track);
        WorkoutExportOptions options;
        options.filters.time_zone_offset = kOffset;
        options.activity = "Running";
        const std::string out = dir.file(name);
        EXPECT_EQ(export_workout(source, out, options), kExportWritten);
        ImportedWorkout back;
        EXPECT_EQ(read_workout_xml_file(out, kOffset, back), kXmlImportOk);
        return back;
    }

    void expect_same_points(const TrackLog& back, bool same_steps) {
        ASSERT_EQ(back.size(), track.size());
        for (std::size_t i = 0; i < track.size(); ++i) {
            SCOPED_TRACE(i);
            const TrackPoint& a = track.at(i);
            const TrackPoint& b = back.at(i);
            EXPECT_EQ(b.year(), a.year());
            EXPECT_EQ(b.month(), a.month());
            EXPECT_EQ(b.day(), a.day());
            EXPECT_EQ(b.hour(), a.hour());
            EXPECT_EQ(b.minute(), a.minute());
            EXPECT_EQ(b.second(), a.second());
            EXPECT_EQ(b.latitude(), a.latitude());
            EXPECT_EQ(b.longitude(), a.longitude());
            EXPECT_EQ(b.altitude(), a.altitude());
            EXPECT_EQ(b.heart_rate(), a.heart_rate());
            if (same_steps) {
                EXPECT_EQ(b.step_distance(), a.step_distance());
            }
        }
    }
};

TEST_F(RoundTrip, TcxKeepsPointsLapsAndSummary) {
    const ImportedWorkout back = export_and_read("w.tcx");
    expect_same_points(back.track, true);
    EXPECT_EQ(back.name, "Track & field <1>");
    ASSERT_EQ(back.workout.lap_count_in_list(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const LapRecord& a = workout.lap(i);
        const LapRecord& b = back.workout.lap(i);
        EXPECT_EQ(lap_cumulative(b), lap_cumulative(a));
        EXPECT_EQ(b.distance(), a.distance());
        EXPECT_EQ(b.avg_heart_rate(), a.avg_heart_rate());
    }
    const SessionSummary& s = back.workout.summary;
    EXPECT_EQ(summary_start(s), summary_start(workout.summary));
    EXPECT_EQ(s.lap_count(), 2);
    EXPECT_EQ(s.total_distance(), 80u);
    EXPECT_EQ(s.calories(), 12300u);  // whole kilocalories in TCX
    EXPECT_EQ(s.max_heart_rate(), 141);
}

TEST_F(RoundTrip, TcxStopwatchSessionKeepsItsSplits) {
    workout = stopwatch_workout();
    track = TrackLog{};
    const ImportedWorkout back = export_and_read("w.tcx");
    EXPECT_TRUE(back.track.empty());
    ASSERT_EQ(back.workout.lap_count_in_list(), 2u);
    EXPECT_EQ(lap_cumulative(back.workout.lap(0)), 1234u);
    EXPECT_EQ(lap_cumulative(back.workout.lap(1)), 5810u);
    EXPECT_EQ(summary_start(back.workout.summary), summary_start(workout.summary));
}

TEST_F(RoundTrip, GpxKeepsPointsAndOneLapPerSegment) {
    const ImportedWorkout back = export_and_read("w.gpx");
    expect_same_points(back.track, false);
    EXPECT_EQ(back.name, "Track & field <1>");
    // Lap 1 ended at 1.50 s; its segment's last point is at 1 s.
    ASSERT_EQ(back.workout.lap_count_in_list(), 2u);
    EXPECT_EQ(lap_cumulative(back.workout.lap(0)), 100u);
    EXPECT_EQ(lap_cumulative(back.workout.lap(1)), 200u);
    EXPECT_EQ(summary_start(back.workout.summary), summary_start(workout.summary));
}

TEST_F(RoundTrip, GpxOfLapsOutsideTheTrackIsOneSegment) {
    // Laps that end before the first point (a start from another day) cannot divide the track.
    workout.summary.set_start(11, 2, 6, 8, 25, 50);
    const ImportedWorkout back = export_and_read("w.gpx");
    expect_same_points(back.track, false);
    EXPECT_EQ(back.workout.lap_count_in_list(), 0u);
}

}  // namespace
}  // namespace kestrun
