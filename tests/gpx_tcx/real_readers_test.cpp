// The exported documents read back by the programs other people use: GPSBabel (GPX and Garmin
// Training Center readers) and GDAL's ogrinfo. Skipped where the program is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "export/workout_export.h"
#include "fixtures.h"
#include "support/process.h"
#include "support/skip.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

using namespace gpx_testing;

// Finds an executable by walking the PATH folders in order, joining each with `name` and returning
// the first candidate that access() reports as executable. An unset PATH falls back to /usr/bin
// and /bin, and no hit gives an empty string, which the tests take as the program not being
// installed.
std::string program_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // The bound is <= size so the entry after the last colon is tried too; with no colon left, end
    // becomes the size, start then passes it, and the loop ends.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Each search resumes one character after the last hit, so overlapping matches count: "aa" in
// "aaa" gives 2.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Each test starts from a fresh track log file named like a start time, holding the three-point
// workout and track.
struct RealReaders : ::testing::Test {
    testing::TempDir dir;
    std::string source = dir.file("20110207082550.tkl");

    void SetUp() override {
        write_workout_file(source, three_point_workout(), three_point_track());
    }

    // Exports with the shared offset and the Running activity; a failed export is recorded, but
    // the path is returned all the same.
    std::string exported(const std::string& name) {
        WorkoutExportOptions options;
        options.filters.time_zone_offset = kOffset;
        options.activity = "Running";
        EXPECT_EQ(export_workout(source, dir.file(name), options), kExportWritten);
        return dir.file(name);
    }

    // GPSBabel's own GPX of what its `format` reader made of `in`.
    std::string through_gpsbabel(const std::string& gpsbabel, const std::string& format,
                                 const std::string& in) {
        const std::string out = dir.file("gpsbabel.gpx");
        // -t and -w ask GPSBabel for tracks and waypoints, so lap waypoints from the Training
        // Center reader reach its output. A nonzero status fails the test, yet the output file is
        // still read.
        auto outcome = testing::run_program(
            {gpsbabel, "-t", "-w", "-i", format, "-f", in, "-o", "gpx", "-F", out}, {}, dir.path());
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return read_text(out);
    }
};

TEST_F(RealReaders, GpsbabelReadsTheGpxPointsSegmentsAndTimes) {
    const std::string gpsbabel = program_path("gpsbabel");
    if (gpsbabel.empty())
        KESTRUN_SKIP_WITHOUT_SETUP("gpsbabel is not installed");
    const std::string text = through_gpsbabel(gpsbabel, "gpx", exported("w.gpx"));
    EXPECT_EQ(count_of(text, "<trkpt "), 3u);
    EXPECT_EQ(count_of(text, "<trkseg>"), 2u);  // one per lap
    EXPECT_NE(text.find("<time>2011-02-07T07:25:50Z</time>"), std::string::npos);
    EXPECT_NE(text.find("<time>2011-02-07T07:25:52Z</time>"), std::string::npos);
    // A longitude just west of the meridian keeps its sign and its nine decimals after GPSBabel
    // reads and rewrites the document.
    EXPECT_NE(text.find("lon=\"-0.000000100\""), std::string::npos);
}

TEST_F(RealReaders, GpsbabelReadsTheTcxPointsLapsAndTimes) {
    const std::string gpsbabel = program_path("gpsbabel");
    if (gpsbabel.empty())
        KESTRUN_SKIP_WITHOUT_SETUP("gpsbabel is not installed");
    const std::string text = through_gpsbabel(gpsbabel, "gtrnctr", exported("w.tcx"));
    EXPECT_EQ(count_of(text, "<trkpt "), 3u);
    // The Training Center reader gives each lap as a waypoint LAPnnn at the lap's first point.
    EXPECT_EQ(count_of(text, "<name>LAP"), 2u);
    EXPECT_NE(text.find("<time>2011-02-07T07:25:50Z</time>"), std::string::npos);
    EXPECT_NE(text.find("<time>2011-02-07T07:25:52Z</time>"), std::string::npos);
}

TEST_F(RealReaders, GpsbabelReadsAStopwatchSessionsActivity) {
    const std::string gpsbabel = program_path("gpsbabel");
    if (gpsbabel.empty())
        KESTRUN_SKIP_WITHOUT_SETUP("gpsbabel is not installed");
    // Overwrites the file that SetUp wrote with a session of laps and no points, before the export
    // reads it.
    write_workout_file(source, stopwatch_workout(), TrackLog{});
    // Laps without points give GPSBabel no lap waypoints; the activity is there, named by its Id.
    const std::string text = through_gpsbabel(gpsbabel, "gtrnctr", exported("w.tcx"));
    EXPECT_NE(text.find("<name>2011-02-07T07:25:50Z</name>"), std::string::npos) << text;
}

TEST_F(RealReaders, OgrinfoReadsTheGpxPointsWithTheirTimes) {
    const std::string ogrinfo = program_path("ogrinfo");
    if (ogrinfo.empty())
        KESTRUN_SKIP_WITHOUT_SETUP("ogrinfo is not installed");
    const std::string gpx = exported("w.gpx");
    // -ro opens the document read-only and -so prints only the layer summary, whose feature count
    // is the number of track points.
    auto points =
        testing::run_program({ogrinfo, "-ro", "-so", gpx, "track_points"}, {}, dir.path());
    EXPECT_EQ(points.status, 0) << points.err;
    EXPECT_NE(points.out.find("Feature Count: 3"), std::string::npos) << points.out;
    // SQL over the track_points layer lists each point's time and segment id in GDAL's own text
    // form, which the next checks search.
    auto listed = testing::run_program(
        {ogrinfo, "-ro", "-q", gpx, "-sql", "SELECT time, track_seg_id FROM track_points"}, {},
        dir.path());
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("2011/02/07 07:25:50+00"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("track_seg_id (Integer) = 1"), std::string::npos) << listed.out;
    auto tracks = testing::run_program({ogrinfo, "-ro", "-q", gpx, "tracks"}, {}, dir.path());
    // The tracks layer gives the track as one multi-line geometry, a line per segment.
    EXPECT_NE(tracks.out.find("MULTILINESTRING (("), std::string::npos) << tracks.out;
}

}  // namespace
}  // namespace kestrun
