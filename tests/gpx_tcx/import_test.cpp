// GPX and TCX files as other programs write them, imported into the library: the track log lands
// in the year and month folders of the local start, with its points and laps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fixtures.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "support/temp_dir.h"
#include "ui/string_ids.h"
#include "workout/import.h"
#include "workout/statistics.h"
#include "workout/track_log_file.h"
#include "workout/workout_xml.h"

namespace kestrun {
namespace {

using namespace gpx_testing;

// Garmin's TrackPointExtension v2 under another prefix, times with offsets and fractions, two
// segments, a waypoint and a route that are no part of the track.
constexpr const char* kOtherGpx = R"xml(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<gpx xmlns="http://www.topografix.com/GPX/1/1" xmlns:ns3="http://www.garmin.com/xmlschemas/TrackPointExtension/v2" creator="Other" version="1.1">
  <metadata><name>Metadata name</name><time>2012-12-31T23:29:00Z</time></metadata>
  <wpt lat="1" lon="1"><time>2012-12-31T22:00:00Z</time></wpt>
  <rte><rtept lat="2" lon="2"><time>2012-12-31T22:00:01Z</time></rtept></rte>
  <trk>
    <name>New Year's run</name>
    <trkseg>
      <trkpt lat="51.5007292" lon="-0.1246254"><ele>12.6</ele><time>2012-12-31T23:30:00Z</time>
        <extensions><ns3:TrackPointExtension><ns3:hr>131</ns3:hr></ns3:TrackPointExtension></extensions></trkpt>
      <trkpt lat="51.5008000" lon="-0.1247000"><ele>12.4</ele><time>2013-01-01T00:30:01.000+01:00</time></trkpt>
    </trkseg>
    <trkseg>
      <trkpt lat="51.5009000" lon="-0.1248000"><time>2012-12-31T23:30:02.5Z</time><sat>9</sat></trkpt>
    </trkseg>
  </trk>
</gpx>
)xml";

// A watch's TCX: activity extension speeds, a point without a position, a lap without a track,
// a second activity that is passed over.
constexpr const char* kOtherTcx = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2" xmlns:ns3="http://www.garmin.com/xmlschemas/ActivityExtension/v2">
  <Activities>
    <Activity Sport="Biking">
      <Id>2011-02-07T07:25:50.000Z</Id>
      <Lap StartTime="2011-02-07T07:25:50.000Z">
        <TotalTimeSeconds>600.5</TotalTimeSeconds>
        <DistanceMeters>4000.25</DistanceMeters>
        <MaximumSpeed>9.5</MaximumSpeed>
        <Calories>95</Calories>
        <AverageHeartRateBpm><Value>140</Value></AverageHeartRateBpm>
        <MaximumHeartRateBpm><Value>171</Value></MaximumHeartRateBpm>
        <Intensity>Active</Intensity>
        <TriggerMethod>Distance</TriggerMethod>
        <Track>
          <Trackpoint><Time>2011-02-07T07:25:50.000Z</Time><Position><LatitudeDegrees>47.0</LatitudeDegrees><LongitudeDegrees>8.0</LongitudeDegrees></Position><AltitudeMeters>400.2</AltitudeMeters><DistanceMeters>0.0</DistanceMeters><HeartRateBpm><Value>120</Value></HeartRateBpm><Extensions><ns3:TPX><ns3:Speed>5.0</ns3:Speed></ns3:TPX></Extensions></Trackpoint>
          <Trackpoint><Time>2011-02-07T07:25:51.000Z</Time><HeartRateBpm><Value>121</Value></HeartRateBpm></Trackpoint>
          <Trackpoint><Time>2011-02-07T07:25:52.000Z</Time><Position><LatitudeDegrees>47.0001</LatitudeDegrees><LongitudeDegrees>8.0001</LongitudeDegrees></Position><DistanceMeters>13.5</DistanceMeters></Trackpoint>
        </Track>
      </Lap>
      <Lap StartTime="2011-02-07T07:35:50.500Z">
        <TotalTimeSeconds>300</TotalTimeSeconds>
        <DistanceMeters>2000</DistanceMeters>
        <Calories>50</Calories>
        <Intensity>Active</Intensity>
        <TriggerMethod>Manual</TriggerMethod>
      </Lap>
      <Notes>Morning ride</Notes>
      <Creator><Name>Some watch</Name></Creator>
    </Activity>
    <Activity Sport="Running">
      <Id>2011-03-01T07:00:00Z</Id>
      <Lap StartTime="2011-03-01T07:00:00Z"><TotalTimeSeconds>1</TotalTimeSeconds><DistanceMeters>1</DistanceMeters><Calories>1</Calories><Intensity>Active</Intensity><TriggerMethod>Manual</TriggerMethod></Lap>
    </Activity>
  </Activities>
</TrainingCenterDatabase>
)xml";

struct Import : ::testing::Test {
    testing::TempDir dir;

    void SetUp() override {
        LibraryPaths paths;
        paths.data_path = dir.path();
        library_state().set_paths(paths);
        ::mkdir(library_state().user_folder().c_str(), 0777);
    }

    // Imports `document` as `name` and reads the track log written for it.
    std::string import(const std::string& name, const std::string& document, int32_t offset) {
        const std::string path = dir.file(name);
        write_text(path, document);
        const ImportResult result = import_workout(path, offset);
        EXPECT_EQ(result.outcome, LibraryOutcome::kDone) << result.message.text;
        EXPECT_EQ(result.message.text, GetText(kStrImportFileDone));
        return result.file_name;
    }

    int read(const std::string& relative, TrackLog& track, Workout& workout, std::string& name) {
        HeaderTimeShift shift;
        return read_track_log(library_state().user_folder() + "/" + relative, &track, &workout,
                              &shift, &name);
    }
};

// An import asked to stop at any of its steps, also after its write, leaves the library as it
// was: no file, no year or month folder made for it.
TEST_F(Import, ACancelAtAnyStepLeavesNothingInTheLibrary) {
    const std::string gpx = dir.file("run.gpx");
    write_text(gpx, kOtherGpx);
    const std::string ss = dir.file("20110207082550.ss");
    write_text(ss, "summary");
    for (const std::string& path : {gpx, ss}) {
        for (int allowed = 0;; ++allowed) {
            SCOPED_TRACE(path + " cancelled after " + std::to_string(allowed) + " looks");
            int looks = 0;
            const ImportResult result =
                import_workout_file(path, 3600, [&] { return looks++ >= allowed; });
            if (looks <= allowed) {
                // Never cancelled: the import ran through; take it out for the next file.
                EXPECT_EQ(result.outcome, LibraryOutcome::kDone);
                std::filesystem::remove_all(library_state().user_folder() + "/2013");
                std::filesystem::remove_all(library_state().user_folder() + "/2011");
                EXPECT_GE(allowed, 2);
                break;
            }
            EXPECT_EQ(result.outcome, LibraryOutcome::kNothing);
            EXPECT_TRUE(result.message.empty());
            std::vector<std::string> left;
            for (const auto& entry :
                 std::filesystem::directory_iterator(library_state().user_folder()))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{});
        }
    }
}

// A large file is stopped while it is read, not only once the whole of it is read.
TEST_F(Import, ACancelStopsTheReadingOfALargeFile) {
    std::string gpx =
        "<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "version=\"1.1\"><trk><trkseg>";
    for (int i = 0; i < 20000; ++i) {
        gpx += "<trkpt lat=\"47.0\" lon=\"8.0\"><time>2011-02-07T07:" +
               std::to_string(10 + i / 3600 % 50) + ":00Z</time></trkpt>";
    }
    gpx += "</trkseg></trk></gpx>";
    write_text(dir.file("big.gpx"), gpx);
    {
        ImportedWorkout whole;
        ASSERT_EQ(read_workout_xml_file(dir.file("big.gpx"), 0, whole), kXmlImportOk);
    }
    int asked = 0;
    const ImportResult result =
        import_workout_file(dir.file("big.gpx"), 0, [&] { return ++asked >= 3; });
    EXPECT_EQ(result.outcome, LibraryOutcome::kNothing);
    EXPECT_TRUE(result.message.empty());
    // Twice before the reading, once inside it (where it stopped), once to tell a cancel from a
    // file that cannot be read.
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(std::filesystem::is_empty(library_state().user_folder()));
}

TEST_F(Import, GpxLandsInTheMonthOfItsLocalStart) {
    // 23:30 UTC on New Year's Eve is half past midnight in a zone one hour east.
    EXPECT_EQ(import("run.GPX", kOtherGpx, 3600), "20130101003000.tkl");
    TrackLog track;
    Workout workout;
    std::string name;
    ASSERT_EQ(read("2013/01/20130101003000.tkl", track, workout, name), kReadOk);
    EXPECT_EQ(name, "New Year's run");
    ASSERT_EQ(track.size(), 3u);
    EXPECT_EQ(track.at(1).hour(), 23);  // +01:00 taken back to UTC
    EXPECT_EQ(track.at(1).second(), 1);
    EXPECT_EQ(track.at(0).latitude(), 515007292);
    EXPECT_EQ(track.at(0).longitude(), -1246254);
    EXPECT_EQ(track.at(0).altitude(), 13);
    EXPECT_EQ(track.at(0).heart_rate(), 131);
    EXPECT_EQ(track.at(2).satellites(), 9);
    EXPECT_GT(track.at(1).step_distance(), 0);
    // Two segments: two laps, the first ending with its last point.
    ASSERT_EQ(workout.lap_count_in_list(), 2u);
    EXPECT_EQ(lap_cumulative(workout.lap(0)), 100u);
    EXPECT_EQ(lap_cumulative(workout.lap(1)), 200u);
}

TEST_F(Import, TcxKeepsItsLapsAndTheSecondImportIsRefused) {
    EXPECT_EQ(import("ride.tcx", kOtherTcx, 0), "20110207072550.tkl");
    TrackLog track;
    Workout workout;
    std::string name;
    ASSERT_EQ(read("2011/02/20110207072550.tkl", track, workout, name), kReadOk);
    EXPECT_EQ(name, "Morning ride");
    ASSERT_EQ(track.size(), 3u);
    EXPECT_EQ(track.at(1).longitude(), TrackPoint::kNoPosition);
    EXPECT_EQ(track.at(1).heart_rate(), 121);
    EXPECT_EQ(track.at(0).speed(), 1800);         // 5 m/s
    EXPECT_EQ(track.at(2).step_distance(), 135);  // from the running distance
    ASSERT_EQ(workout.lap_count_in_list(), 2u);
    EXPECT_EQ(lap_cumulative(workout.lap(0)), 60050u);
    EXPECT_EQ(lap_cumulative(workout.lap(1)), 90050u);
    EXPECT_EQ(workout.lap(0).distance(), 40003u);
    EXPECT_EQ(workout.lap(0).avg_heart_rate(), 140);
    const SessionSummary& s = workout.summary;
    EXPECT_EQ(s.calories(), 14500u);
    EXPECT_EQ(s.total_distance(), 60003u);
    EXPECT_EQ(s.max_heart_rate(), 171);
    EXPECT_EQ(s.max_speed(), 342);  // 9.5 m/s in 0.1 km/h
    EXPECT_EQ(s.total_minutes(), 15);

    const std::string again = dir.file("again.tcx");
    write_text(again, kOtherTcx);
    const ImportResult result = import_workout(again, 0);
    EXPECT_EQ(result.outcome, LibraryOutcome::kRefused);
    EXPECT_EQ(result.message.text, GetText(kStrFileExistError) + "\r\n\r\n20110207072550.tkl");
}

// Laps as a watch wrote them: start times in whole seconds, a pause before the last lap, and a
// real last lap of 1.03 s. Each lap lasts its TotalTimeSeconds; the splits are their sum.
TEST_F(Import, TcxLapsLastTheTimeTheWatchTimed) {
    const std::string tcx = R"xml(<?xml version="1.0"?>
<TrainingCenterDatabase xmlns="http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2">
  <Activities><Activity Sport="Running"><Id>2015-04-01T06:00:00Z</Id>
    <Lap StartTime="2015-04-01T06:00:00Z"><TotalTimeSeconds>600.5</TotalTimeSeconds></Lap>
    <Lap StartTime="2015-04-01T06:10:00Z"><TotalTimeSeconds>59.27</TotalTimeSeconds></Lap>
    <Lap StartTime="2015-04-01T06:20:00Z"><TotalTimeSeconds>1.03</TotalTimeSeconds></Lap>
    <Lap StartTime="2015-04-01T06:20:01Z"><DistanceMeters>5</DistanceMeters></Lap>
  </Activity></Activities>
</TrainingCenterDatabase>
)xml";
    EXPECT_EQ(import("laps.tcx", tcx, 0), "20150401060000.tkl");
    TrackLog track;
    Workout workout;
    std::string name;
    ASSERT_EQ(read("2015/04/20150401060000.tkl", track, workout, name), kReadOk);
    ASSERT_EQ(workout.lap_count_in_list(), 4u);
    EXPECT_EQ(lap_cumulative(workout.lap(0)), 60050u);
    EXPECT_EQ(lap_cumulative(workout.lap(1)), 65977u);
    EXPECT_EQ(lap_cumulative(workout.lap(2)), 66080u);
    // A last lap without a time of its own ends where it starts.
    EXPECT_EQ(lap_cumulative(workout.lap(3)), 66080u);
    EXPECT_EQ(workout.summary.total_minutes(), 11);
    EXPECT_EQ(workout.summary.total_seconds(), 0);
}

}  // namespace
}  // namespace kestrun
