// FIT files written by GPSBabel, read by us and by GPSBabel, point by point. GPSBabel writes
// courses, which an import refuses; marked as activities, every point must come through as
// GPSBabel reads it. Skipped where GPSBabel is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "demo/fit_activity.h"
#include "fit_builder.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "workout/fit_crc.h"
#include "workout/fit_reader.h"
#include "workout/workout_xml.h"

namespace kestrun {
namespace {

using namespace fit_testing;

constexpr const char* kGpsbabel = "/usr/bin/gpsbabel";

// A GPX track of `count` points a second apart wandering north-east, with heights.
std::string track_gpx(std::size_t count) {
    std::string gpx =
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>t</name><trkseg>\n";
    for (std::size_t i = 0; i < count; ++i) {
        char point[256];
        const unsigned seconds = static_cast<unsigned>(i);
        std::snprintf(point, sizeof point,
                      "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele>"
                      "<time>2021-06-01T%02u:%02u:%02uZ</time></trkpt>\n",
                      -41.2 + 0.00011 * static_cast<double>(i) + 0.00003 * std::sin(i * 0.1),
                      174.7 + 0.00013 * static_cast<double>(i), 12.3 + std::fmod(i * 0.7, 900.0),
                      6 + seconds / 3600, seconds / 60 % 60, seconds % 60);
        gpx += point;
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

// The file as an activity, as the demo makes it.
std::string as_activity(std::string fit) {
    EXPECT_TRUE(make_fit_activity(fit));
    return fit;
}

struct GpsbabelFit : ::testing::TestWithParam<std::size_t> {
    testing::TempDir dir;

    void SetUp() override {
        if (::access(kGpsbabel, X_OK) != 0)
            GTEST_SKIP() << "GPSBabel is not installed";
    }

    void gpsbabel(const std::vector<std::string>& args) {
        std::vector<std::string> all = {kGpsbabel};
        all.insert(all.end(), args.begin(), args.end());
        const auto outcome = testing::run_program(all, {}, dir.path());
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }
};

TEST_P(GpsbabelFit, EveryPointAsGpsbabelReadsIt) {
    const std::size_t count = GetParam();
    write_file(dir.file("in.gpx"), track_gpx(count));
    gpsbabel({"-i", "gpx", "-f", dir.file("in.gpx"), "-o", "garmin_fit", "-F", dir.file("c.fit")});
    const std::string course = read_file(dir.file("c.fit"));
    ImportedWorkout refused;
    EXPECT_EQ(read_fit(course, 0, refused), kFitImportNotActivity);

    write_file(dir.file("a.fit"), as_activity(course));
    gpsbabel({"-t", "-i", "garmin_fit", "-f", dir.file("a.fit"), "-o", "gpx", "-F",
              dir.file("theirs.gpx")});
    ImportedWorkout ours, theirs;
    ASSERT_EQ(read_fit_file(dir.file("a.fit"), 0, ours), kXmlImportOk);
    ASSERT_EQ(read_gpx_file(dir.file("theirs.gpx"), 0, theirs), kXmlImportOk);
    ASSERT_EQ(ours.track.size(), count);
    ASSERT_EQ(theirs.track.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const TrackPoint& a = ours.track.at(i);
        const TrackPoint& b = theirs.track.at(i);
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(std::vector<uint8_t>(a.bytes.begin() + 2, a.bytes.begin() + 8),
                  std::vector<uint8_t>(b.bytes.begin() + 2, b.bytes.begin() + 8));  // time
        // One unit of 1e-7 degrees is about a centimetre.
        EXPECT_LE(std::abs(a.latitude() - b.latitude()), 1);
        EXPECT_LE(std::abs(a.longitude() - b.longitude()), 1);
        EXPECT_EQ(a.altitude(), b.altitude());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GpsbabelFit, ::testing::Values(1, 300, 20000));

// The demo hands it any file: whatever is not a file as GPSBabel writes one is refused, untouched,
// and no byte past the end is read.
TEST(FitActivity, ACourseBecomesAnActivityAndOtherFilesAreLeftAlone) {
    const auto course = [](uint8_t type_field) {
        return FitBuilder()
            .define(0, 0, {{1, 2, kUint16}, {type_field, 1, kEnum}})
            .data(0, {1, 6})
            .file();
    };
    std::string fit = course(0);
    ASSERT_TRUE(make_fit_activity(fit));
    ImportedWorkout imported;
    EXPECT_NE(read_fit(fit, 0, imported), kFitImportNotActivity);
    EXPECT_NE(read_fit(fit, 0, imported), kFitImportBadCrc);

    const std::string whole = course(0);
    const std::pair<const char*, std::string> refused[] = {
        {"empty", ""},
        {"header only", whole.substr(0, 14)},
        {"cut inside the definition", whole.substr(0, 18)},
        {"cut inside the data", whole.substr(0, whole.size() - 3)},
        {"file_id without a type", course(3)},
        {"data before any definition", FitBuilder().raw({0x00, 1, 2}).file()},
        {"compressed time stamp", FitBuilder().raw({0x80, 1, 2}).file()},
    };
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        std::string copy = bytes;
        EXPECT_FALSE(make_fit_activity(copy));
        EXPECT_EQ(copy, bytes);
    }
}

}  // namespace
}  // namespace kestrun
