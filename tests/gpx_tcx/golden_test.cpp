// The documents of a 3-point, 2-lap workout and of a stopwatch session, checked by hand: the
// summary's local start 08:25:50 at +1 hour is 07:25:50 UTC; lap 1 ends at 1.50 s, so the first
// two points are its segment and the third starts the second; the calories (123.45 kcal) are
// shared 62 + 61 by the laps' times; the maximum speeds are the laps' fastest points (11 km/h =
// 3.056 m/s, 9 km/h = 2.5 m/s); the running distance is the sum of the step distances.
#include <gtest/gtest.h>

#include <tuple>

#include "export/gpx_writer.h"
#include "export/tcx_writer.h"
#include "export/workout_export.h"
#include "fixtures.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

using namespace gpx_testing;

// Expected byte for byte: the third point gets its own segment, and it has no heart-rate extension
// because its heart rate of 0 means none.
constexpr const char* kGpx = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="Kestrun" xmlns="http://www.topografix.com/GPX/1/1" xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd http://www.garmin.com/xmlschemas/TrackPointExtension/v1 http://www8.garmin.com/xmlschemas/TrackPointExtensionv1.xsd">
 <metadata><name>Track &amp; field &lt;1&gt;</name><time>2011-02-07T07:25:50Z</time></metadata>
 <trk>
  <name>Track &amp; field &lt;1&gt;</name>
  <trkseg>
<trkpt lat="47.3700000" lon="8.5400000"><ele>410</ele><time>2011-02-07T07:25:50Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>140</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
<trkpt lat="47.3700300" lon="8.5400500"><ele>411</ele><time>2011-02-07T07:25:51Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>141</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
  </trkseg>
  <trkseg>
<trkpt lat="47.3700550" lon="-0.0000001"><ele>-3</ele><time>2011-02-07T07:25:52Z</time></trkpt>
  </trkseg>
 </trk>
</gpx>
)xml";

// Each lap holds its points; the running DistanceMeters of 0.0, 3.0 and 5.5 add the step distances
// 0, 30 and 25, in tenths of a metre, and the second lap has no maximum heart rate because its
// only point has none.
constexpr const char* kTcx = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2 http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd">
 <Activities>
  <Activity Sport="Running">
   <Id>2011-02-07T07:25:50Z</Id>
   <Lap StartTime="2011-02-07T07:25:50Z">
    <TotalTimeSeconds>1.50</TotalTimeSeconds>
    <DistanceMeters>5.0</DistanceMeters>
    <MaximumSpeed>3.056</MaximumSpeed>
    <Calories>62</Calories>
    <AverageHeartRateBpm><Value>140</Value></AverageHeartRateBpm>
    <MaximumHeartRateBpm><Value>141</Value></MaximumHeartRateBpm>
    <Intensity>Active</Intensity>
    <TriggerMethod>Manual</TriggerMethod>
    <Track>
<Trackpoint><Time>2011-02-07T07:25:50Z</Time><Position><LatitudeDegrees>47.3700000</LatitudeDegrees><LongitudeDegrees>8.5400000</LongitudeDegrees></Position><AltitudeMeters>410</AltitudeMeters><DistanceMeters>0.0</DistanceMeters><HeartRateBpm><Value>140</Value></HeartRateBpm></Trackpoint>
<Trackpoint><Time>2011-02-07T07:25:51Z</Time><Position><LatitudeDegrees>47.3700300</LatitudeDegrees><LongitudeDegrees>8.5400500</LongitudeDegrees></Position><AltitudeMeters>411</AltitudeMeters><DistanceMeters>3.0</DistanceMeters><HeartRateBpm><Value>141</Value></HeartRateBpm></Trackpoint>
    </Track>
   </Lap>
   <Lap StartTime="2011-02-07T07:25:51.50Z">
    <TotalTimeSeconds>1.50</TotalTimeSeconds>
    <DistanceMeters>3.0</DistanceMeters>
    <MaximumSpeed>2.500</MaximumSpeed>
    <Calories>61</Calories>
    <AverageHeartRateBpm><Value>150</Value></AverageHeartRateBpm>
    <Intensity>Active</Intensity>
    <TriggerMethod>Manual</TriggerMethod>
    <Track>
<Trackpoint><Time>2011-02-07T07:25:52Z</Time><Position><LatitudeDegrees>47.3700550</LatitudeDegrees><LongitudeDegrees>-0.0000001</LongitudeDegrees></Position><AltitudeMeters>-3</AltitudeMeters><DistanceMeters>5.5</DistanceMeters></Trackpoint>
    </Track>
   </Lap>
   <Notes>Track &amp; field &lt;1&gt;</Notes>
  </Activity>
 </Activities>
</TrainingCenterDatabase>
)xml";

// The second lap starts 12.34 s after 07:25:50 and lasts 45.76 s; with no points there is no Track
// element, and the activity "Default" is written as Sport Other.
constexpr const char* kStopwatchTcx = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2 http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd">
 <Activities>
  <Activity Sport="Other">
   <Id>2011-02-07T07:25:50Z</Id>
   <Lap StartTime="2011-02-07T07:25:50Z">
    <TotalTimeSeconds>12.34</TotalTimeSeconds>
    <DistanceMeters>0.0</DistanceMeters>
    <Calories>0</Calories>
    <Intensity>Active</Intensity>
    <TriggerMethod>Manual</TriggerMethod>
   </Lap>
   <Lap StartTime="2011-02-07T07:26:02.34Z">
    <TotalTimeSeconds>45.76</TotalTimeSeconds>
    <DistanceMeters>0.0</DistanceMeters>
    <Calories>0</Calories>
    <Intensity>Active</Intensity>
    <TriggerMethod>Manual</TriggerMethod>
   </Lap>
   <Notes>Track &amp; field &lt;1&gt;</Notes>
  </Activity>
 </Activities>
</TrainingCenterDatabase>
)xml";

// Each test gets a fresh workout and track, which it may replace before calling exported.
struct Golden : ::testing::Test {
    testing::TempDir dir;
    Workout workout = three_point_workout();
    TrackLog track = three_point_track();

    // The result points at the fixture's workout and track, so it reflects any replacement and is
    // valid only while the fixture lives.
    ExportedWorkout exported(const std::string& activity) {
        ExportedWorkout e;
        e.workout = &workout;
        e.track = &track;
        e.name = "Track & field <1>";
        e.activity = activity;
        // An offset of +1 hour turns the local start 08:25:50 into 07:25:50 UTC.
        e.time_zone_offset = kOffset;
        return e;
    }
};

TEST_F(Golden, GpxHasOneSegmentPerLap) {
    const std::string out = dir.file("w.gpx");
    ASSERT_EQ(write_workout_gpx(exported("Trail running"), out), kExportWritten);
    // The whole document is compared, so any change in spacing or the order of attributes fails.
    EXPECT_EQ(read_text(out), kGpx);
}

TEST_F(Golden, TcxHasOneLapPerLapWithItsPoints) {
    const std::string out = dir.file("w.tcx");
    ASSERT_EQ(write_workout_tcx(exported("Trail running"), out), kExportWritten);
    EXPECT_EQ(read_text(out), kTcx);
}

TEST_F(Golden, StopwatchSessionGivesItsLapsWithoutTrack) {
    workout = stopwatch_workout();
    track = TrackLog{};
    const std::string out = dir.file("w.tcx");
    ASSERT_EQ(write_workout_tcx(exported("Default"), out), kExportWritten);
    EXPECT_EQ(read_text(out), kStopwatchTcx);
    // GPX has nothing to say about a workout without positions.
    EXPECT_EQ(write_workout_gpx(exported("Default"), dir.file("w.gpx")), kExportNoData);
    EXPECT_FALSE(testing::file_exists(dir.file("w.gpx")));
}

// A damaged session whose second split runs backwards: its lap has no time in TCX, the third
// lap counts from the first one's end, and the lap ends GPX divides the track by never go back.
TEST_F(Golden, ASplitRunningBackwardsIsALapOfNoTime) {
    workout = Workout{};
    workout.summary.set_start(11, 2, 7, 8, 25, 50);
    // Splits of 1:01.23, 0:59.80 and 1:30.05; the second is earlier than the first.
    for (const auto& [m, s, cs] : {std::tuple{1, 1, 0x23}, {0, 59, 0x80}, {1, 30, 0x05}}) {
        LapRecord lap;
        lap.set_split(0, static_cast<uint8_t>(m), static_cast<uint8_t>(s),
                      static_cast<uint8_t>(cs));
        workout.add_lap(lap);
    }
    // The lap count is set to match the three laps added.
    workout.summary.set_lap_count(3);
    track = TrackLog{};
    const std::string out = dir.file("w.tcx");
    ASSERT_EQ(write_workout_tcx(exported("Default"), out), kExportWritten);
    const std::string text = read_text(out);
    // The backwards lap starts at the first lap's end, 07:25:50 + 61.23 s = 07:26:51.23, and lasts
    // 0.
    EXPECT_NE(text.find("<Lap StartTime=\"2011-02-07T07:26:51.23Z\">\n    "
                        "<TotalTimeSeconds>0.00</TotalTimeSeconds>"),
              std::string::npos)
        << text;
    // The third lap starts at the same moment and lasts 90.05 - 61.23 = 28.82 s.
    EXPECT_NE(text.find("<Lap StartTime=\"2011-02-07T07:26:51.23Z\">\n    "
                        "<TotalTimeSeconds>28.82</TotalTimeSeconds>"),
              std::string::npos)
        << text;

    const WorkoutTimeline timeline = workout_timeline(workout, track, kOffset);
    ASSERT_EQ(timeline.lap_ends.size(), 3u);
    // The second lap's end stays at 61.23 s, not 59.80, so the lap ends never go back.
    EXPECT_EQ(timeline.lap_ends[1] - timeline.start, 6123);
    // The third lap ends at its own split, 90.05 s.
    EXPECT_EQ(timeline.lap_ends[2] - timeline.start, 9005);
}

}  // namespace
}  // namespace kestrun
