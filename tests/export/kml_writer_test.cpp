/*
 * Checks write_workout_kml by writing small tracks into a temporary directory and comparing the
 * read-back lines with exact KML text: the document name, the line style, the track's coordinate
 * lines and the start and finish placemarks. The fixture's write asserts kKmlWritten and returns
 * the lines, and its static helpers locate lines by exact text or by prefix. offset_for_dm turns a
 * distance in tenths of a metre into a northward offset, so the thinning cases can sit just under
 * or exactly on the minimum spacing. The two free helpers build the expected description and
 * position lines that several tests share.
 */
#include "export/kml_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "export/kml_fixtures.h"
#include "support/temp_dir.h"
#include "workout/great_circle.h"

namespace kestrun {
namespace {

using kml_testing::no_position;
using kml_testing::point;
using kml_testing::read_lines;
using kml_testing::track_of;
using Lines = std::vector<std::string>;

constexpr int32_t kLon = 100000000;  // 10 degrees east
constexpr int32_t kLat = 500000000;  // 50 degrees north

// The smallest northward offset (1e-7 degree) that point_distance_dm measures as `dm`.
int32_t offset_for_dm(int32_t dm) {
    // A linear search from 0 along the meridian through kLon, kLat; a dm of 0 or less returns 0 at
    // once.
    int32_t d = 0;
    while (point_distance_dm(kLon, kLat, kLon, kLat + d) < dm)
        ++d;
    return d;
}

class KmlWriterTest : public ::testing::Test {
protected:
    // Every call writes to the same path unless a name is given, so a later write replaces the
    // earlier file before it is read back.
    Lines write(const TrackLog& track, const KmlOptions& options = {}, KmlUser user = {},
                const std::string& name = "run.kml") {
        std::string path = dir_.file(name);
        EXPECT_EQ(write_workout_kml(&track, path, options, user), kKmlWritten);
        return read_lines(path);
    }
    static Lines coordinates(const Lines& lines) {
        // Only whole lines match, so the placemarks' inline <Point><coordinates> text is skipped
        // and the track's block is found; begin + 1 drops the opening tag line.
        auto begin = std::find(lines.begin(), lines.end(), "<coordinates>");
        auto end = std::find(lines.begin(), lines.end(), "</coordinates>");
        return Lines(begin + 1, end);
    }
    static std::size_t count_starting(const Lines& lines, const std::string& prefix) {
        // rfind(prefix, 0) == 0 is a starts-with test: it can only match at position 0.
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    static std::size_t index_of(const Lines& lines, const std::string& prefix) {
        // Returns lines.size() when no line matches, which the callers guard with ASSERT_LT before
        // indexing.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0)
                return i;
        }
        return lines.size();
    }

    kestrun::testing::TempDir dir_;
};

std::string description(const std::string& elapsed, const std::string& distance,
                        const std::string& time, const std::string& heart_rate_row = "") {
    // Pace 05:00, speed 12.00 and altitude 120 are fixed, so callers only vary the elapsed time,
    // the distance, the clock time and an optional heart-rate row placed before the blank row and
    // Time row.
    return "<description><![CDATA[<table border=\"0\" width=\"250\"><tr><td width=\"50%\"><font "
           "face=\"Arial\" size=5><b>" +
           elapsed +
           "</b></td><td></td><td></td></tr><tr><td></td><td></td><td></td></tr>"
           "<tr><td>Distance (km)</td><td>:</td><td>" +
           distance +
           "</td></tr><tr><td>Pace (min/km)</td><td>:</td><td>05:00</td></tr>"
           "<tr><td>Speed (km/h)</td><td>:</td><td>12.00</td></tr>"
           "<tr><td>Altitude (m)</td><td>:</td><td>120</td></tr>" +
           heart_rate_row + "<tr><td></td><td></td><td></td></tr><tr><td>Time</td><td>:</td><td>" +
           time + "</td></tr>]]></description>";
}

std::string position(const char* lon, const char* lat, const char* style) {
    // The same lon and lat strings go into both LookAt and Point, and the line also closes the
    // Placemark.
    return std::string("<LookAt><longitude>") + lon + "</longitude><latitude>" + lat +
           "</latitude><altitude>0</altitude><range>637</range><tilt>0</tilt><heading>0</heading>"
           "<altitudeMode>relativeToGround</altitudeMode><gx:altitudeMode>relativeToSeaFloor"
           "</gx:altitudeMode></LookAt><styleUrl>#" +
           style + "</styleUrl><Point><coordinates>" + lon + "," + lat +
           ",0</coordinates></Point></Placemark>";
}

TEST_F(KmlWriterTest, DocumentOfATwoPointTrack) {
    // The offset of 3600 seconds moves the clock by one hour: the start reads 09:00:00 here and
    // 08:00:00 without it, as in the heart-rate test.
    KmlUser user;
    user.units.time_zone_offset = 3600;
    Lines lines = write(track_of({point(kLon, kLat, 0), point(kLon + 10000, kLat, 90)}), {}, user,
                        "run 5.5k.kml");
    // The document name is cut at the first dot after the directory, so run 5.5k.kml gives run 5.
    EXPECT_EQ(lines[2], "<Document><name>run 5</name>");
    EXPECT_EQ(lines[4],
              "<Style id=\"lineStyle\"><LineStyle><color>ffffff00</color><width>3</width>"
              "</LineStyle></Style>");
    // The second point is 10000 units, 0.001 degree, east; coordinate lines carry seven decimals
    // and altitude 120, while placemark positions carry eight.
    EXPECT_EQ(coordinates(lines),
              (Lines{"\t\t\t\t10.0000000,50.0000000,120", "\t\t\t\t10.0010000,50.0000000,120"}));

    std::size_t start = index_of(lines, "<Placemark><name>[");
    ASSERT_LT(start + 5, lines.size());
    EXPECT_EQ(lines[start], "<Placemark><name>[09:00:00]</name>");
    EXPECT_EQ(lines[start + 1], description("00:00:00", "0.01", "09:00:00"));
    EXPECT_EQ(lines[start + 2], position("10.00000000", "50.00000000", "man_marker"));
    // The third point() argument, 90, shows as the elapsed 00:01:30 and, with the start at
    // 09:00:00, as the clock 09:01:30.
    EXPECT_EQ(lines[start + 3], "<Placemark><name>00:01:30  (0.02 km)</name>");
    EXPECT_EQ(lines[start + 4], description("00:01:30", "0.02", "09:01:30"));
    EXPECT_EQ(lines[start + 5], position("10.00100000", "50.00000000", "flag_marker"));
    EXPECT_EQ(lines[start + 6], "</Document></kml>");
}

TEST_F(KmlWriterTest, ThinningKeepsTheEndsAndTheMarkedPoints) {
    // With the 0.5 m minimum, close falls just under it and exact lands on it, so the cases probe
    // both sides of the comparison.
    const int32_t close = offset_for_dm(4);  // 0.4 m
    const int32_t exact = offset_for_dm(5);  // exactly the minimum of 0.5 m
    TrackPoint not_fixed = point(kLon, kLat);
    // Type 2 is not 0, so this point counts as not fixed for the first-fixed-point rule.
    not_fixed.set_point_type(2);
    struct Case {
        const char* what;
        std::vector<TrackPoint> points;
        bool raw;
        std::size_t written;
    } cases[] = {
        {"close point skipped",
         {point(kLon, kLat), point(kLon, kLat + close), point(kLon, kLat + 9000),
          point(kLon, kLat + 9000 + close), point(kLon, kLat + 20000)},
         false,
         3},
        {"raw positions keep all",
         {point(kLon, kLat), point(kLon, kLat + close), point(kLon, kLat + 9000),
          point(kLon, kLat + 9000 + close), point(kLon, kLat + 20000)},
         true,
         5},
        {"exactly the minimum is written",
         {point(kLon, kLat), point(kLon, kLat + exact), point(kLon, kLat + 9000)},
         false,
         3},
        {"the last index is written", {point(kLon, kLat), point(kLon, kLat + close)}, false, 2},
        // Two short steps make one long one: the distance runs from the last point written,
        // not from the point before.
        {"steps measured from the last written point",
         {point(kLon, kLat), point(kLon, kLat + close), point(kLon, kLat + 2 * close),
          point(kLon, kLat + 20000)},
         false,
         3},
        {"first fixed point is written",
         {not_fixed, point(kLon, kLat + close), point(kLon, kLat + 9000)},
         false,
         3},
        {"last positioned point is written",
         {point(kLon, kLat), point(kLon, kLat + close), no_position()},
         false,
         2},
        {"points without position never",
         {no_position(), point(kLon, kLat), no_position()},
         false,
         1},
    };
    // Each case sets only raw_positions, so the thinning result depends on the points and on that
    // flag alone.
    for (const Case& c : cases) {
        KmlUser user;
        user.raw_positions = c.raw;
        EXPECT_EQ(coordinates(write(track_of(c.points), {}, user)).size(), c.written) << c.what;
    }
}

TEST_F(KmlWriterTest, MinimumDistanceInFeetIsConvertedBack) {
    KmlOptions options;
    // With distance_unit 1 this minimum counts as 3.281 feet, one metre; with default units the
    // same number counts as 3.281 metres.
    options.min_distance = 3.281;  // one metre, in feet
    KmlUser miles;
    miles.units.distance_unit = 1;
    // Two metres apart: farther than one metre, closer than 3.281 metres.
    TrackLog track = track_of(
        {point(kLon, kLat), point(kLon, kLat + offset_for_dm(20)), point(kLon, kLat + 9000)});
    // The 2 m step is kept when the minimum is one metre (3 lines) and dropped when it is 3.281
    // metres (2 lines).
    EXPECT_EQ(coordinates(write(track, options, miles)).size(), 3u);
    EXPECT_EQ(coordinates(write(track, options, KmlUser{})).size(), 2u);
}

TEST_F(KmlWriterTest, PlacemarksFollowTheFirstFixedAndLastPositionedPoints) {
    // Only one point has a position: a Finish placemark and no Start.
    Lines single = write(track_of({no_position(0), point(kLon, kLat, 5), no_position(9)}));
    EXPECT_EQ(coordinates(single).size(), 1u);
    EXPECT_EQ(count_starting(single, "<Placemark><name>["), 0u);
    // The Finish shows 00:00:05, the time of the positioned point, not the 9 seconds of the last
    // point.
    EXPECT_EQ(count_starting(single, "<Placemark><name>00:00:05  ("), 1u);

    // No point of type 0: no Start, the Finish at the last of them.
    TrackPoint a = point(kLon, kLat, 0);
    TrackPoint b = point(kLon + 10000, kLat, 10);
    // Types 1 and 3 leave no point of type 0, so nothing qualifies as the first fixed point.
    a.set_point_type(1);
    b.set_point_type(3);
    Lines unfixed = write(track_of({a, b}));
    EXPECT_EQ(count_starting(unfixed, "<Placemark><name>["), 0u);
    EXPECT_EQ(count_starting(unfixed, "<Placemark><name>00:00:10  (0.02 km)"), 1u);
}

TEST_F(KmlWriterTest, ColourHeartRateAndEscapedName) {
    KmlOptions options;
    // The colour 0x000000FF is written as ff0000ff, and the width goes into the same style line.
    options.line_color = 0x000000FF;
    options.line_width = 5;
    TrackPoint p0 = point(kLon, kLat, 0);
    TrackPoint p1 = point(kLon + 10000, kLat, 90);
    // 29 shows as --- and 30 as its number, so the pair marks where the row starts giving a value.
    p0.set_heart_rate(29);
    p1.set_heart_rate(30);
    Lines lines = write(track_of({p0, p1}), options, {}, "Tom & Jerry <1>.kml");
    EXPECT_EQ(lines[2], "<Document><name>Tom &amp; Jerry &lt;1&gt;</name>");
    EXPECT_NE(lines[4].find("<color>ff0000ff</color><width>5</width>"), std::string::npos);
    std::size_t start = index_of(lines, "<Placemark><name>[");
    // Without a time-zone offset the clock reads 08:00:00.
    EXPECT_EQ(lines[start + 1], description("00:00:00", "0.01", "08:00:00",
                                            "<tr><td>Heart rate</td><td>:</td><td>---</td></tr>"));
    EXPECT_EQ(lines[start + 4], description("00:01:30", "0.02", "08:01:30",
                                            "<tr><td>Heart rate</td><td>:</td><td>30</td></tr>"));
}

TEST_F(KmlWriterTest, PlacemarkWithAnInvalidDateStaysClosed) {
    TrackPoint bad = point(kLon, kLat, 0);
    // The date is 30 February, which does not exist.
    bad.set_datetime(11, 2, 30, 8, 0, 0);
    Lines lines = write(track_of({bad, point(kLon + 10000, kLat, 90)}));
    std::size_t start = index_of(lines, "<Placemark><name>[");
    // The start name is left empty inside the brackets, and the next line is the position, so no
    // description is written for the bad point.
    EXPECT_EQ(lines[start], "<Placemark><name>[]</name>");
    EXPECT_EQ(lines[start + 1], position("10.00000000", "50.00000000", "man_marker"));

    Lines last = write(track_of({point(kLon, kLat, 0), bad}));
    // The finish name begins with two spaces and a bracket: its time part is empty, and again the
    // position follows directly.
    std::size_t finish = index_of(last, "<Placemark><name>  (");
    ASSERT_LT(finish, last.size());
    EXPECT_EQ(last[finish + 1], position("10.00000000", "50.00000000", "flag_marker"));
}

TEST_F(KmlWriterTest, Results) {
    KmlOptions options;
    TrackLog empty;
    TrackLog unpositioned = track_of({no_position()});
    TrackLog fine = track_of({point(kLon, kLat)});
    // A null track, an empty track and an empty path all give kKmlNoTrack.
    EXPECT_EQ(write_workout_kml(nullptr, dir_.file("a.kml"), options, {}), kKmlNoTrack);
    EXPECT_EQ(write_workout_kml(&empty, dir_.file("a.kml"), options, {}), kKmlNoTrack);
    EXPECT_EQ(write_workout_kml(&fine, "", options, {}), kKmlNoTrack);
    // A track with no positioned point gives kKmlNoPosition and leaves no file behind.
    EXPECT_EQ(write_workout_kml(&unpositioned, dir_.file("a.kml"), options, {}), kKmlNoPosition);
    EXPECT_FALSE(kestrun::testing::file_exists(dir_.file("a.kml")));
    // A missing directory gives kKmlCannotWrite.
    EXPECT_EQ(write_workout_kml(&fine, dir_.file("no/such/a.kml"), options, {}), kKmlCannotWrite);
    // The directory and the extension are removed in any letter case, and a.b keeps only the part
    // before its first dot.
    EXPECT_EQ(kml_document_name("/data/plain"), "plain");
    EXPECT_EQ(kml_document_name("/data/plain.KML"), "plain");
    EXPECT_EQ(kml_document_name("/data/a.b"), "a");
}

}  // namespace
}  // namespace kestrun
