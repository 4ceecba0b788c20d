// The small rules of the GPX and TCX roads: the Sport of an activity name, the times the files
// write, and the export's choice by extension.
#include <gtest/gtest.h>

#include "export/tcx_sport.h"
#include "export/workout_export.h"
#include "export/xml_output.h"
#include "fixtures.h"
#include "settings/language.h"
#include "support/temp_dir.h"
#include "ui/string_ids.h"
#include "workout/file_writers.h"
#include "workout/xml_time.h"

namespace kestrun {
namespace {

using namespace gpx_testing;

// Maps an activity name to the TCX Sport by the words it contains, in any case and in English,
// German or French. Running words win in "Run & Bike", and an unmatched name, the empty one
// included, is Other.
TEST(TcxSport, FromTheActivityName) {
    const struct {
        const char* name;
        const char* sport;
    } cases[] = {
        {"Running", "Running"},  {"morning JOG", "Running"}, {"Waldlauf", "Running"},
        {"Marathon", "Running"}, {"Run & Bike", "Running"},  {"Mountain biking", "Biking"},
        {"Cycling", "Biking"},   {"Vélo", "Biking"},         {"Fahrrad", "Biking"},
        {"Default", "Other"},    {"Swimming", "Other"},      {"", "Other"},
        {"Parade", "Other"},  // "rad" alone is no bicycle
    };
    for (const auto& c : cases)
        EXPECT_EQ(tcx_sport(c.name), c.sport) << c.name;
}

TEST(XmlTime, ReadsWhatTheFilesWrite) {
    // Hundredths of a second from 2000-01-01T00:00:00Z to 2011-02-07T07:25:50Z: eleven years of
    // 365 days plus the leap days of 2000, 2004 and 2008, then January's 31 days and 6 more to
    // reach the 7th, then the time of day, all times 100.
    constexpr int64_t base = ((11 * 365 + 3 + 31 + 6) * 86400LL + 7 * 3600 + 25 * 60 + 50) * 100;
    const struct {
        const char* text;
        int64_t expected;  // -1: refused
    } cases[] = {
        {"2011-02-07T07:25:50Z", base},
        {" 2011-02-07T07:25:50Z\n", base},
        {"2011-02-07T07:25:50", base},  // no zone: UTC
        {"2011-02-07T07:25:50.5Z", base + 50},
        {"2011-02-07T07:25:50.129Z", base + 12},
        {"2011-02-07T08:25:50+01:00", base},
        {"2011-02-07T06:55:50-0030", base},
        {"2011-02-30T07:25:50Z", -1},
        {"2011-02-07 07:25:50Z", -1},
        {"2011-02-07T24:00:00Z", -1},
        {"1999-12-31T23:59:59Z", -1},
        {"2000-01-01T00:30:00+01:00", -1},  // 1999 in UTC
        {"2011-02-07T07:25:50.Z", -1},
        {"2011-02-07T07:25:50Zjunk", -1},
        {"", -1},
    };
    // value_or(-1) turns a refused text into the table's -1. Fractions are cut to hundredths, so
    // .129 gives 12, and an offset is taken back out, so 06:55:50-0030 is 07:25:50 UTC.
    for (const auto& c : cases) {
        const auto parsed = parse_xml_time(c.text);
        EXPECT_EQ(parsed.value_or(-1), c.expected) << c.text;
    }
    // utc_time_text takes whole seconds from the same start; its second argument adds hundredths,
    // written with two digits.
    EXPECT_EQ(utc_time_text(base / 100), "2011-02-07T07:25:50Z");
    EXPECT_EQ(utc_time_text(base / 100, 7), "2011-02-07T07:25:50.07Z");
}

struct Dispatch : ::testing::Test {
    testing::TempDir dir;
    std::string source = dir.file("20110207082550.tkl");
    WorkoutExportOptions options;

    void SetUp() override {
        write_workout_file(source, three_point_workout(), three_point_track());
        options.filters.time_zone_offset = kOffset;
    }
};

TEST_F(Dispatch, ChoosesByTheExtensionInAnyCase) {
    const struct {
        const char* name;
        int expected;
        const char* starts_with;
    } cases[] = {
        {"copy.TKL", kExportWritten, "<< Watch Track Log File v2.3U"},
        {"laps.Csv", kExportWritten, "\xff\xfe"},
        {"w.GPX", kExportWritten, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx "},
        {"w.tcx", kExportWritten, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Training"},
        {"w.kml", kExportUnknownKind, nullptr},
        {"w.txt", kExportUnknownKind, nullptr},
        {"gpx", kExportUnknownKind, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(export_workout(source, dir.file(c.name), options), c.expected);
        if (c.starts_with) {
            // rfind from position 0 can only match at the start, so 0 means the file begins with
            // the expected prefix.
            EXPECT_EQ(read_text(dir.file(c.name)).rfind(c.starts_with, 0), 0u);
        } else {
            EXPECT_FALSE(testing::file_exists(dir.file(c.name)));
        }
    }
    EXPECT_EQ(read_text(dir.file("copy.TKL")), read_text(source));
}

TEST_F(Dispatch, RefusalsAndTheirTexts) {
    const std::string summary_file = dir.file("20110207082550.ss");
    write_text(summary_file, "x");
    const std::string existing = dir.file("kept.gpx");
    write_text(existing, "old");
    // Outcomes depend on both names: the same summary file is refused as a session for GPX but is
    // opened and found unreadable for TCX, and the .lbk source is refused although it was never
    // written.
    const struct {
        std::string from, to;
        int expected;
        int text_id;
    } cases[] = {
        {source, dir.file("a.doc"), kExportUnknownKind, kStrExportUnknownKind},
        {summary_file, dir.file("a.gpx"), kExportSessionKind, kStrExportSessionKind},
        {summary_file, dir.file("a.tcx"), kExportCannotRead, kStrExportCannotRead},
        {dir.file("20110207082550.lbk"), dir.file("a.tcx"), kExportNotTrackLog,
         kStrExportNotTrackLog},
        {dir.file("missing.tkl"), dir.file("a.gpx"), kExportCannotRead, kStrExportCannotRead},
        {source, dir.file("no/such/folder/a.gpx"), kExportCannotWrite, kStrErrorSavingFile},
        {source, "", kExportBadArguments, kStrErrorSavingFile},
        {source, dir.file("ok.gpx"), kExportWritten, kStrFileSaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const int result = export_workout(c.from, c.to, options);
        EXPECT_EQ(result, c.expected);
        // An empty target and an unwritable folder share the saving error text.
        EXPECT_EQ(export_result_text_id(result), c.text_id);
    }
    EXPECT_EQ(GetText(kStrExportUnknownKind),
              "Choose a file name ending in .tkl, .csv, .gpx or .tcx");
    // A refused export leaves an existing target alone.
    EXPECT_EQ(export_workout(dir.file("missing.tkl"), existing, options), kExportCannotRead);
    EXPECT_EQ(read_text(existing), "old");
}

TEST_F(Dispatch, TimeShiftedFileStartsAtItsCorrectedStart) {
    // A downloaded session whose clock was corrected by 10 s: the lap table and the TCX both
    // start at the corrected time, as the browser shows it.
    HeaderShiftBytes shift;
    shift.present = true;
    const uint8_t marker[16] = {'P', 'A', 'T', 0, 0, 0, 8, 7, 2, 11, 10, 0, 8, 7, 2, 11};
    std::copy(std::begin(marker), std::end(marker), shift.bytes);
    // Rewrites the source as a v2.3 track log of a lap-only session carrying that shift; 0 means
    // it was written.
    ASSERT_EQ(write_track_log_v23_to(source, stopwatch_workout(), TrackLog{}, "", 0, shift), 0);
    // With no offset, the CSV's local time and the TCX's UTC show the same clock time.
    options.filters.time_zone_offset = 0;

    ASSERT_EQ(export_workout(source, dir.file("w.tcx"), options), kExportWritten);
    EXPECT_NE(read_text(dir.file("w.tcx")).find("<Id>2011-02-07T08:26:00Z</Id>"),
              std::string::npos);
    ASSERT_EQ(export_workout(source, dir.file("w.csv"), options), kExportWritten);
    std::string utf16;
    // The CSV is searched two bytes per character, each ASCII byte followed by a zero byte.
    for (char c : std::string("2011/02/07 08:26:00"))
        utf16 += {c, '\0'};
    EXPECT_NE(read_text(dir.file("w.csv")).find(utf16), std::string::npos);
}

}  // namespace
}  // namespace kestrun
