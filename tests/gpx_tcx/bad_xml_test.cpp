// Bad, truncated and hostile documents end the reading with an error code, in bounded memory
// and time, and the import shows its error message without writing anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fixtures.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "support/temp_dir.h"
#include "ui/string_ids.h"
#include "workout/import.h"
#include "workout/workout_xml.h"

namespace kestrun {
namespace {

using namespace gpx_testing;

// Opens the GPX 1.1 root and leaves it open; each case adds its body and the closing tag.
constexpr const char* kGpxHead =
    "<?xml version=\"1.0\"?><gpx version=\"1.1\" "
    "xmlns=\"http://www.topografix.com/GPX/1/1\">";
// A valid point with a position and a time.
constexpr const char* kPoint =
    "<trkpt lat=\"47.1\" lon=\"8.2\"><time>2011-02-07T07:25:50Z</time></trkpt>";

// Wraps the points in a single track of a single segment.
std::string gpx_track(const std::string& points) {
    return std::string(kGpxHead) + "<trk><trkseg>" + points + "</trkseg></trk></gpx>";
}

// Reserves the full size first; the million-element bodies below are built with it.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// One case: the text for the trace, whether it is read as TCX or GPX, the input and the code it
// must give.
struct BadDocument {
    const char* what;
    bool tcx;
    std::string document;
    int expected;
};

std::vector<BadDocument> bad_documents() {
    const std::string good = gpx_track(kPoint);
    // Unreadable means the XML itself is refused; NoData means it parsed but gave no usable point
    // or lap, as with a million empty elements, or points whose time is missing or names 30
    // February. The last case, whose lap end would overflow, must still read.
    return {
        {"empty", false, "", kXmlImportUnreadable},
        {"not XML", false, "\x89PNG\r\n\x1a\n binary", kXmlImportUnreadable},
        {"truncated", false, good.substr(0, good.size() - 20), kXmlImportUnreadable},
        {"mismatched tags", false, std::string(kGpxHead) + "<trk></trkseg></gpx>",
         kXmlImportUnreadable},
        {"another root", false, "<kml><Document/></kml>", kXmlImportUnreadable},
        {"TCX read as GPX", false, "<TrainingCenterDatabase/>", kXmlImportUnreadable},
        {"GPX read as TCX", true, good, kXmlImportUnreadable},
        {"entity expansion", false,
         "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "]><gpx><trk><name>&c;</name></trk></gpx>",
         kXmlImportUnreadable},
        {"external entity", false,
         "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<gpx><trk><name>&x;</name></trk></gpx>",
         kXmlImportUnreadable},
        {"undeclared entity", false, std::string(kGpxHead) + "<trk><name>&x;</name></trk></gpx>",
         kXmlImportUnreadable},
        {"unknown encoding", false, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><gpx></gpx>",
         kXmlImportUnreadable},
        {"bytes that are not UTF-8", false,
         std::string(kGpxHead) + "<trk><name>\xff\xfe</name></trk></gpx>", kXmlImportUnreadable},
        {"enormous attribute", false,
         std::string(kGpxHead) + "<trk><trkseg><trkpt lat=\"" + std::string(3 << 20, '4') +
             "\" lon=\"8\"/></trkseg></trk></gpx>",
         kXmlImportUnreadable},
        {"deep nesting", false,
         std::string(kGpxHead) + repeated("<a>", 100000) + repeated("</a>", 100000) + "</gpx>",
         kXmlImportUnreadable},
        {"a million empty elements", false,
         std::string(kGpxHead) + repeated("<e/>", 1000000) + "</gpx>", kXmlImportNoData},
        {"a million empty segments", false,
         std::string(kGpxHead) + "<trk>" + repeated("<trkseg/>", 1000000) + "</trk></gpx>",
         kXmlImportNoData},
        {"a million laps", true,
         "<TrainingCenterDatabase><Activities><Activity><Id>2011-02-07T07:25:50Z</Id>" +
             repeated("<Lap/>", 1000000) + "</Activity></Activities></TrainingCenterDatabase>",
         kXmlImportUnreadable},
        {"points without time", false,
         gpx_track(
             "<trkpt lat=\"47\" lon=\"8\"/><trkpt lat=\"47\" lon=\"8\"><time>2011-02-30T00:00:00Z"
             "</time></trkpt>"),
         kXmlImportNoData},
        {"a TCX without an activity", true, "<TrainingCenterDatabase/>", kXmlImportNoData},
        // Its end, start plus time in hundredths, would overflow a 64-bit count.
        {"a lap of 9.2e16 seconds starting late", true,
         "<TrainingCenterDatabase><Activities><Activity><Id>2255-12-31T23:59:59Z</Id>"
         "<Lap StartTime=\"2255-12-31T23:59:59Z\"><TotalTimeSeconds>9.223372e16"
         "</TotalTimeSeconds></Lap></Activity></Activities></TrainingCenterDatabase>",
         kXmlImportOk},
    };
}

TEST(BadXml, EveryDocumentIsRefusedWithItsCode) {
    for (const BadDocument& bad : bad_documents()) {
        SCOPED_TRACE(bad.what);
        ImportedWorkout out;
        const int result =
            bad.tcx ? read_tcx(bad.document, 0, out) : read_gpx(bad.document, 0, out);
        EXPECT_EQ(result, bad.expected);
    }
}

TEST(BadXml, BadPointValuesLoseThePositionNotThePoint) {
    ImportedWorkout out;
    // The first point's latitude is not a number, the second's latitude of 91 is out of range;
    // both points must stay.
    ASSERT_EQ(read_gpx(gpx_track("<trkpt lat=\"north\" lon=\"8\"><time>2011-02-07T07:25:50Z</time>"
                                 "<ele>high</ele></trkpt><trkpt lat=\"91\" lon=\"8\"><time>"
                                 "2011-02-07T07:25:51Z</time></trkpt>"),
                       0, out),
              kXmlImportOk);
    ASSERT_EQ(out.track.size(), 2u);
    // The longitude of 8 is valid, yet it is gone too: a bad latitude drops the whole position.
    EXPECT_EQ(out.track.at(0).longitude(), TrackPoint::kNoPosition);
    EXPECT_EQ(out.track.at(1).longitude(), TrackPoint::kNoPosition);
}

// Numbers no int or stored field can hold (found by fuzzing; the sanitizer build caught the
// undefined conversions): a heart rate is then missing, a lap's values are capped.
TEST(BadXml, NumbersBeyondEveryRangeAreMissingOrCapped) {
    ImportedWorkout gpx;
    ASSERT_EQ(read_gpx(gpx_track("<trkpt lat=\"47\" lon=\"8\"><time>2011-02-07T07:25:50Z</time>"
                                 "<sat>1e20</sat><extensions><hr>6e103</hr></extensions></trkpt>"),
                       0, gpx),
              kXmlImportOk);
    ASSERT_EQ(gpx.track.size(), 1u);
    // A heart rate of 6e103 is read as no heart rate; the satellite count of 1e20 does not stop
    // the import.
    EXPECT_EQ(gpx.track.at(0).heart_rate(), 0);

    ImportedWorkout tcx;
    ASSERT_EQ(read_tcx("<TrainingCenterDatabase><Activities><Activity><Id>2011-02-07T07:25:50Z"
                       "</Id><Lap StartTime=\"2011-02-07T07:25:50Z\"><TotalTimeSeconds>60"
                       "</TotalTimeSeconds><DistanceMeters>1e300</DistanceMeters><Calories>-1e300"
                       "</Calories><AverageHeartRateBpm><Value>1e10</Value></AverageHeartRateBpm>"
                       "</Lap></Activity></Activities></TrainingCenterDatabase>",
                       0, tcx),
              kXmlImportOk);
    ASSERT_EQ(tcx.workout.lap_count_in_list(), 1u);
    // The lap stays, with an average heart rate of 1e10 read as none, and its out-of-range
    // distance and calories do not fail the read.
    EXPECT_EQ(tcx.workout.lap(0).avg_heart_rate(), 0);
}

TEST(BadXml, ImportShowsItsErrorAndWritesNothing) {
    testing::TempDir dir;
    LibraryPaths paths;
    paths.data_path = dir.path();
    // The library is pointed at the temporary folder, so the import can write only there.
    library_state().set_paths(paths);
    ::mkdir(library_state().user_folder().c_str(), 0777);
    const std::string path = dir.file("bad.gpx");
    // The first 80 bytes leave the GPX cut off mid-document.
    write_text(path, gpx_track(kPoint).substr(0, 80));

    const ImportResult result = import_workout(path, 0);
    EXPECT_EQ(result.outcome, LibraryOutcome::kFailed);
    EXPECT_EQ(result.message.text, GetText(kStrErrorImportingFile));
    // A failed import leaves no file behind in the user folder.
    EXPECT_TRUE(std::filesystem::is_empty(library_state().user_folder()));
}

}  // namespace
}  // namespace kestrun
