// Totals, records, heart-rate zones and the name search over libraries built byte by byte.
#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "overview_fixture.h"
#include "workout/case_folding.h"
#include "workout/heart_rate_zones.h"
#include "workout/library.h"
#include "workout/summary_cache.h"
#include "workout/track_log_file.h"
#include "workout/track_steps.h"
#include "workout/training_records.h"
#include "workout/training_totals.h"
#include "workout/workout_search.h"
#include "workout/workout_summaries.h"

namespace kestrun {
namespace {

using namespace testing;

// Noon on the given day, with the year stored as two digits after 2000.
StoredDateTime date(int year, int month, int day) {
    return {static_cast<uint8_t>(year - 2000),
            static_cast<uint8_t>(month),
            static_cast<uint8_t>(day),
            12,
            0,
            0};
}

// ISO 8601 weeks start on Monday, and week 1 holds the year's first Thursday. So 2011-01-01, a
// Saturday, falls in 2010-W52, and 2012-12-31, a Monday, falls in 2013-W01.
TEST(TrainingTotals, IsoWeeksAtTheTurnOfTheYear) {
    struct Case {
        StoredDateTime day;
        const char* week;
    } cases[] = {
        {date(2011, 1, 1), "2010-W52"},   {date(2011, 1, 3), "2011-W01"},
        {date(2011, 2, 7), "2011-W06"},   {date(2011, 2, 13), "2011-W06"},
        {date(2008, 12, 29), "2009-W01"}, {date(2004, 12, 31), "2004-W53"},
        {date(2010, 1, 3), "2009-W53"},   {date(2000, 1, 1), "1999-W52"},
        {date(2000, 1, 3), "2000-W01"},   {date(2012, 12, 31), "2013-W01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(period_label(c.day, TotalsPeriod::kWeek), c.week)
            << int{c.day.year} << "-" << int{c.day.month} << "-" << int{c.day.day};
    }
    EXPECT_EQ(period_label(date(2011, 2, 7), TotalsPeriod::kMonth), "2011-02");
    EXPECT_EQ(period_label(date(2011, 2, 7), TotalsPeriod::kYear), "2011");
    // total_time_text always shows hours, also past 99. record_time_text drops the hours below one
    // hour.
    EXPECT_EQ(total_time_text(0), "00:00:00");
    EXPECT_EQ(total_time_text(100 * 3600 + 61), "100:01:01");
    EXPECT_EQ(record_time_text(59 * 60 + 59), "59:59");
    EXPECT_EQ(record_time_text(3600), "1:00:00");
}

// Builds a library for each test: the default activity's folder and a Running activity under the
// user folder, both filled by SetUp.
struct Library : ::testing::Test {
    LibraryFixture library;
    std::string folder = library.workout_folder();
    std::string user = library_state().user_folder();

    // Five workouts of the default activity, one of "Running", and files the overview skips.
    void SetUp() override {
        put_workout(folder, "2011/02/20110207080000.tkl",
                    track_log_v23(u"Läufchen", overview_summary(2011, 2, 7, 8, 3600, 100000)));
        put_workout(folder, "2011/02/20110213090000.tkl",
                    track_log_v23(u"Bahn", overview_summary(2011, 2, 13, 9, 1800, 50000)));
        put_workout(folder, "2011/01/20110101100000.ss",
                    lap_file_v20(u"Neujahr", overview_summary(2011, 1, 1, 10, 600, 20000)));
        // No summary: its time and distance come from its track (08:00:00 UTC + 1 h).
        put_workout(folder, "2011/02/20110207090000.tkl",
                    track_only_v30(u"ΣΟΦΌΣ", {overview_point(0, 0), overview_point(90, 3000),
                                              overview_point(300, 7000)}));
        // Directly in a year folder.
        put_workout(folder, "2010/20100601070000.tkl",
                    track_log_v23(u"", overview_summary(2010, 6, 1, 7, 45, 1234)));
        put_workout(user + "/Running.act", "2011/02/20110208070000.tkl",
                    track_log_v23(u"Run", overview_summary(2011, 2, 8, 7, 7200, 210975)));
        // The .lbk file and the two-byte .tkl give no summary, though the library index still
        // lists them.
        put_workout(folder, "2011/02/20110201000000.lbk", {1, 2, 3});
        put_workout(folder, "2011/02/20110202000000.tkl", {'<', '<'});
        // Workouts under PathLib are left out of the summaries, which is why five are read and not
        // six.
        put_workout(folder, "PathLib/2011/02/20110203000000.tkl",
                    track_log_v23(u"", overview_summary(2011, 2, 3, 0, 60, 1)));
    }
};

TEST_F(Library, SummariesComeFromTheFilesFirstBytes) {
    // The third argument is the offset in seconds that turns starts taken from tracks into local
    // time; false limits the read to the current activity.
    auto workouts = read_library_summaries(library_state().paths(), false, 3600);
    ASSERT_EQ(workouts.size(), 5u);
    // Ordered by local start.
    EXPECT_EQ(workouts[0].file_name, "20100601070000.tkl");
    // By local start, index 3 is the track-only workout at 09:00 (08:00 UTC + 3600). It comes
    // after Läufchen at 08:00 the same day. Its total is its last point's 300 s, and its distance
    // is the sum of its steps, 3000 + 7000.
    const WorkoutSummary& track_only = workouts[3];
    EXPECT_EQ(track_only.name, "ΣΟΦΌΣ");
    EXPECT_EQ(track_only.total_seconds, 300u);
    EXPECT_EQ(track_only.total_distance, 10000u);
    EXPECT_EQ(period_label(track_only.local_start, TotalsPeriod::kMonth), "2011-02");
    EXPECT_EQ(track_only.point_count, 3u);
    EXPECT_EQ(workouts[1].file_type, kFileTypeSs);
    EXPECT_EQ(workouts[1].name, "Neujahr");
    EXPECT_EQ(workouts[2].name, "Läufchen");
    EXPECT_EQ(workouts[2].total_seconds, 3600u);
    EXPECT_EQ(workouts[2].total_distance, 100000u);
    // The summary comes from the file's first bytes, and a workout written without points has no
    // track.
    EXPECT_FALSE(workouts[2].has_track());

    // true reads every activity. The default one shows as an empty activity name and Running by
    // its folder's name.
    auto all = read_library_summaries(library_state().paths(), true, 3600);
    ASSERT_EQ(all.size(), 6u);
    std::set<std::string> activities;
    for (const auto& w : all)
        activities.insert(w.activity);
    EXPECT_EQ(activities, (std::set<std::string>{"", "Running"}));
}

TEST_F(Library, ADownloadedStopwatchSessionTakesItsTimeFromItsLaps) {
    // As a download writes it: a summary of zeros but the start and the lap count, then the laps
    // with their cumulative times (the last at 00:03:08.61).
    SessionSummary summary = overview_summary(2011, 3, 1, 18, 0, 0);
    summary.set_lap_count(2);
    LapRecord first;
    first.set_split(0, 1, 34, 0x60);
    LapRecord last;
    last.set_split(0, 3, 8, 0x61);
    FileBytes f;
    f.header("<< Watch Track Log File v2.3U", kOldTrailer)
        .name_block(144, 128, "1.00", utf16le(u""))
        .count_block(0, 2)
        .summary(summary)
        .lap(first)
        .lap(last);
    put_workout(folder, "2011/03/20110301180000.tkl", f.bytes());
    for (int pass = 0; pass < 2; ++pass) {  // read, then from the cache
        SCOPED_TRACE(pass);
        const auto workouts = read_library_summaries(library_state().paths(), false, 3600);
        auto session = std::find_if(workouts.begin(), workouts.end(), [](const auto& w) {
            return w.file_name == "20110301180000.tkl";
        });
        ASSERT_NE(session, workouts.end());
        // The total is the last lap's cumulative time with the hundredths dropped: 3 min 8 s gives
        // 188.
        EXPECT_EQ(session->total_seconds, 188u);
        EXPECT_EQ(session->total_distance, 0u);
        EXPECT_EQ(period_label(session->local_start, TotalsPeriod::kMonth), "2011-03");
    }
}

TEST_F(Library, TheCacheFollowsChangedRenamedAndRemovedFiles) {
    const std::string cache = library.dir().file("cache");
    // Each entry is "file name, name, total seconds", read through the cache folder cache.
    auto names = [&](int32_t offset = 3600) {
        std::vector<std::string> out;
        for (const auto& w : read_library_summaries(library_state().paths(), false, offset, cache))
            out.push_back(w.file_name + " " + w.name + " " + std::to_string(w.total_seconds));
        return out;
    };
    const auto first = names();
    ASSERT_EQ(first.size(), 5u);
    // The first read writes the cache for the folder at summary_cache_path(cache, folder), and the
    // second read gives the same list.
    EXPECT_TRUE(file_exists(summary_cache_path(cache, folder)));
    EXPECT_EQ(names(), first);

    // Renamed in place (same size), rewritten with another summary, removed, and added.
    ASSERT_EQ(rewrite_name(folder + "/2011/02/20110207080000.tkl", "Lauf"), 0);
    put_workout(folder, "2011/02/20110213090000.tkl",
                track_log_v23(u"Bahn", overview_summary(2011, 2, 13, 9, 1801, 50000)));
    std::filesystem::remove(folder + "/2011/01/20110101100000.ss");
    put_workout(folder, "2011/03/20110301100000.ss",
                lap_file_v20(u"März", overview_summary(2011, 3, 1, 10, 60, 100)));
    // The unnamed 2010 workout shows as two spaces between its file name and its seconds; Neujahr
    // is gone and März is added in start order.
    const std::vector<std::string> changed = {
        "20100601070000.tkl  45", "20110207080000.tkl Lauf 3600", "20110207090000.tkl ΣΟΦΌΣ 300",
        "20110213090000.tkl Bahn 1801", "20110301100000.ss März 60"};
    EXPECT_EQ(names(), changed);
    // Another time-zone offset moves the starts taken from tracks: the cache is not used.
    auto shifted = read_library_summaries(library_state().paths(), false, 0, cache);
    // With offset 0 the starts taken from tracks are no longer shifted by an hour. The entry third
    // by start reports hour 8, so the entries cached at 3600 were not reused.
    EXPECT_EQ(shifted[2].local_start.hour, 8);
    // A damaged cache is dropped.
    write_bytes(summary_cache_path(cache, folder), {'K', 'R', 'S', 'U', 'M', 'v', '0', '1', 1});
    EXPECT_EQ(names(), changed);
}

TEST_F(Library, TotalsByWeekMonthAndYear) {
    // Totals cover all six workouts of both activities.
    auto workouts = read_library_summaries(library_state().paths(), true, 3600);
    struct Expect {
        std::string period;
        uint32_t workouts;
        uint64_t seconds, distance;
    };
    auto check = [&](TotalsPeriod by, std::vector<Expect> expected) {
        // Only periods with workouts appear, in ascending order, followed by a total row labelled
        // "Total".
        TrainingTotals totals = training_totals(workouts, by);
        ASSERT_EQ(totals.periods.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(totals.periods[i].period, expected[i].period);
            EXPECT_EQ(totals.periods[i].workouts, expected[i].workouts) << expected[i].period;
            EXPECT_EQ(totals.periods[i].seconds, expected[i].seconds) << expected[i].period;
            EXPECT_EQ(totals.periods[i].distance, expected[i].distance) << expected[i].period;
        }
        EXPECT_EQ(totals.total.period, "Total");
        EXPECT_EQ(totals.total.workouts, 6u);
        EXPECT_EQ(totals.total.seconds, 45u + 300 + 600 + 3600 + 7200 + 1800);
        EXPECT_EQ(totals.total.distance, 1234u + 10000 + 20000 + 100000 + 210975 + 50000);
    };
    // 2011 adds 600 + 3600 + 300 + 7200 + 1800 = 13500 s and 20000 + 100000 + 10000 + 210975 +
    // 50000 = 390975.
    check(TotalsPeriod::kYear, {{"2010", 1, 45, 1234}, {"2011", 5, 13500, 390975}});
    check(TotalsPeriod::kMonth,
          {{"2010-06", 1, 45, 1234}, {"2011-01", 1, 600, 20000}, {"2011-02", 4, 12900, 370975}});
    // 2011-01-01 falls in 2010-W52, while 7, 8 and 13 February 2011 share 2011-W06, which runs
    // Monday 7 to Sunday 13.
    check(TotalsPeriod::kWeek,
          {{"2010-W22", 1, 45, 1234}, {"2010-W52", 1, 600, 20000}, {"2011-W06", 4, 12900, 370975}});
}

TEST_F(Library, SearchKeepsTheFoldersAboveMatches) {
    scan_library();
    // Names are read from the default activity's folder, so the Running workout is never found.
    WorkoutNames names = read_workout_names(folder, 3600);
    struct Case {
        std::string text;
        std::vector<std::string> files;
    } cases[] = {
        {"LÄUF", {"20110207080000.tkl"}},
        {"σοφός", {"20110207090000.tkl"}},
        {"n", {"20110213090000.tkl", "20110207080000.tkl", "20110101100000.ss"}},
        {"Run", {}},  // another activity
    };
    // Matching ignores case in any script, so "LÄUF" finds Läufchen and "σοφός" finds ΣΟΦΌΣ. Files
    // come in index order, here newest first, and years and months with no match are left out.
    for (const Case& c : cases) {
        LibraryIndex found = filter_index_by_name(library_index(), names, c.text);
        std::vector<std::string> files;
        for (const LibraryNode& year : found.years) {
            EXPECT_FALSE(year.children.empty()) << c.text;
            for (const LibraryNode& month : year.children) {
                EXPECT_FALSE(month.children.empty()) << c.text;
                for (const LibraryNode& file : month.children)
                    files.push_back(file.name);
            }
        }
        EXPECT_EQ(files, c.files) << c.text;
    }
    // The tree's way: every node told whether it is shown.
    std::vector<std::string> shown;
    // Each node is reported with whether it is shown. The matching file comes before its month and
    // its year, which are shown because they hold it.
    visit_search_matches(library_index(), names, "bAHN", [&](const LibraryNode& node, bool on) {
        if (on)
            shown.push_back(node.name);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"20110213090000.tkl", "02", "2011"}));
    std::size_t all = 0;
    visit_search_matches(library_index(), names, "",
                         [&](const LibraryNode&, bool on) { all += on ? 1 : 0; });
    EXPECT_EQ(all, 11u);  // 2 years, 2 months, 7 files (the .lbk and the unreadable one too)
    // An empty text finds everything, the unnamed and unreadable workouts included.
    EXPECT_EQ(filter_index_by_name(library_index(), names, "").years.size(),
              library_index().years.size());
}

// Matching folds each code point on its own, also beyond the 16-bit range. So ẞ matches ß and the
// Kelvin sign matches k, but ß never matches SS, and the empty part is found in the empty text.
TEST(CaseFolding, FindsNamesInEveryScriptWithCase) {
    struct Case {
        const char* text;
        const char* part;
        bool found;
    } cases[] = {
        {"Läufchen", "LÄUF", true},
        {"Ωμέγα", "ΩΜΈΓΑ", true},
        {"σοφός", "ΣΟΦΌΣ", true},  // final sigma
        {"Привет", "пРИВЕТ", true},
        {"Ёлка", "ёЛКА", true},
        {"Բարեւ", "բԱՐ", true},      // Armenian
        {"ᲐᲑᲒ", "აბგ", true},  // Georgian Mtavruli
        {"Ꭰꭱ", "ꭰᎡ", true},  // Cherokee
        {"𐐀𐐁", "𐐨𐐩", true},          // Deseret, beyond the 16-bit range
        {"Kelvin", "\u212Aelvin", true},
        {"GROẞ", "groß", true},
        {"straße", "STRASSE", false},  // simple folding keeps lengths
        {"Bahn", "Bahnhof", false},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contains_ignoring_case(c.text, c.part), c.found) << c.text << " / " << c.part;
    // Upper case maps to its folded form, while digits and the highest code point stay as they
    // are.
    EXPECT_EQ(fold_code_point(U'A'), U'a');
    EXPECT_EQ(fold_code_point(U'1'), U'1');
    EXPECT_EQ(fold_code_point(0x10FFFF), char32_t{0x10FFFF});
}

// A track of points `seconds` apart in time and `steps` apart in distance.
TrackLog track_of(const std::vector<int>& seconds, const std::vector<uint16_t>& steps) {
    TrackLog track;
    for (std::size_t i = 0; i < seconds.size(); ++i)
        track.add(overview_point(seconds[i], steps[i]));
    return track;
}

// best_efforts gives the least time over at least 400 m, 1 km and a mile, in that order, without
// interpolating between points; a step value of 1000 is 100 m.
TEST(BestEfforts, LeastTimeOverAtLeastTheDistanceWithoutInterpolation) {
    // 100 m steps; the segment from 60 s to 120 s is the fastest 400 m (4 steps, 60 s).
    TrackLog track =
        track_of({0, 30, 60, 75, 90, 105, 120, 160, 200, 240, 280, 320},
                 {0, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    auto best = best_efforts(track);
    ASSERT_TRUE(best[0]);
    // From the point at 60 s to the one at 120 s, the steps of the four points after the start add
    // to 400 m in 60 s.
    EXPECT_EQ(*best[0], 60u);
    // 1 km needs all 10 steps after a start: 0 → 10 (280 s) or 1 → 11 (290 s).
    ASSERT_TRUE(best[1]);
    EXPECT_EQ(*best[1], 280u);
    // The whole track covers 11 steps, 1100 m, which is short of a mile.
    EXPECT_FALSE(best[2]);

    // A mile is 1,609.344 m: 1,609.3 m is short of it, 1,609.4 m reaches it.
    EXPECT_FALSE(best_efforts(track_of({0, 400}, {0, 16093}))[2]);
    auto mile = best_efforts(track_of({0, 400}, {0, 16094}));
    ASSERT_TRUE(mile[2]);
    EXPECT_EQ(*mile[2], 400u);
    // The first point's own step is not part of any effort.
    EXPECT_FALSE(best_efforts(track_of({0, 100}, {4000, 0}))[0]);
    EXPECT_FALSE(best_efforts(TrackLog{})[0]);

    // A point without a valid time is no end of an effort, though its step counts.
    TrackLog broken = track_of({0, 50, 100}, {0, 2000, 2000});
    broken.at(0).set_datetime(11, 13, 1, 0, 0, 0);
    EXPECT_FALSE(best_efforts(broken)[0]);
    // The inserted point at 0 s can start an effort to the point at 100 s over the next three
    // steps, 0 + 200 + 200 m = 400 m in 100 s. Before the insert, the effort from 50 s to 100 s
    // covered only 200 m.
    broken.points().insert(broken.points().begin(), overview_point(0, 0));
    broken.at(1).set_step_distance(0);
    auto from_start = best_efforts(broken);
    ASSERT_TRUE(from_start[0]);
    EXPECT_EQ(*from_start[0], 100u);
}

// read_track_steps reads seconds and step distances straight from a file; they must equal what
// track_steps gives for the track that read_track_log reads from the same file.
TEST(TrackSteps, ReadFromTheFileAsTheTrackLogReaderReadsIt) {
    TempDir dir;
    const std::vector<TrackPoint> points = {overview_point(0, 0), overview_point(5, 120),
                                            overview_point(9, 80)};
    SessionSummary summary = overview_summary(2011, 2, 7, 9, 60, 200);
    summary.set_lap_count(2);
    FileBytes with_override;
    // A lap marker of 3 overrides the summary's count of 2, so three laps lie between the summary
    // and the points.
    with_override.header("<< Watch Track Log File v2.3U", kOldTrailer)
        .name_block(144, 128, "1.00", {})
        .count_block(3, 3)
        .summary(summary)
        .lap(sample_lap(0))
        .lap(sample_lap(1))
        .lap(sample_lap(2));
    for (const TrackPoint& p : points)
        with_override.point(p);
    std::vector<uint8_t> laps = track_log_v23(u"x", summary, points);
    // Without a marker the summary's count decides, so 32 bytes of laps are inserted at byte 256,
    // right after the summary.
    laps.insert(laps.begin() + 256, 32, 0x55);  // the summary's two laps
    std::vector<uint8_t> cut = track_only_v30(u"", points);
    // Drops the last slot's 7 padding bytes and one of its 25 data bytes, so two points remain.
    cut.resize(cut.size() - 7 - 1);  // the last point lacks a byte
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::size_t points;
    } cases[] = {{"override.tkl", with_override.bytes(), 3},
                 {"laps.tkl", laps, 3},
                 {"cut.tkl", cut, 2},
                 {"old.tkl", track_only_v30(u"", points), 3}};
    for (const Case& c : cases) {
        write_bytes(dir.file(c.name), c.bytes);
        TrackLog track;
        Workout workout;
        HeaderTimeShift shift;
        std::string name;
        ASSERT_GE(read_track_log(dir.file(c.name), &track, &workout, &shift, &name), 0) << c.name;
        ASSERT_EQ(track.size(), c.points) << c.name;
        TrackSteps from_log;
        track_steps(track, from_log);
        TrackSteps from_file;
        ASSERT_TRUE(read_track_steps(dir.file(c.name), from_file)) << c.name;
        EXPECT_EQ(from_file.seconds, from_log.seconds) << c.name;
        EXPECT_EQ(from_file.millimetres, from_log.millimetres) << c.name;
    }
    TrackSteps none;
    EXPECT_FALSE(read_track_steps(dir.file("missing.tkl"), none));
}

TEST(TrainingRecords, ReadOnlyGpsWorkoutsAndTheEarlierKeepsATie) {
    std::vector<WorkoutSummary> workouts(4);
    const char* names[] = {"a.tkl", "b.ss", "c.tkl", "d.tkl"};
    for (std::size_t i = 0; i < workouts.size(); ++i) {
        workouts[i].file_name = names[i];
        workouts[i].file_type = i == 1 ? kFileTypeSs : kFileTypeTkl;
        workouts[i].point_count = i == 2 ? 0 : 2;
    }
    workouts[1].total_distance = 500000;
    workouts[2].total_seconds = 9000;
    workouts[3].total_distance = 500000;  // a tie: b keeps it
    std::vector<std::string> read;
    // Records each workout it is asked to read and gives it one 400 m step, taking 100 s for a.tkl
    // and 90 s for any other.
    auto reader = [&](const WorkoutSummary& w, TrackSteps& steps) {
        read.push_back(w.file_name);
        steps.clear();
        track_steps(track_of({0, w.file_name == "a.tkl" ? 100 : 90}, {0, 4000}), steps);
        return true;
    };
    TrainingRecords records = training_records(workouts, reader);
    // Only .tkl workouts with points are read: b is a .ss file and c has no points.
    EXPECT_EQ(read, (std::vector<std::string>{"a.tkl", "d.tkl"}));
    ASSERT_TRUE(records.best[0].workout);
    EXPECT_EQ(records.best[0].workout->file_name, "d.tkl");
    EXPECT_EQ(records.best[0].value, 90u);
    EXPECT_FALSE(records.best[1].workout);
    // b and d tie at 500000, and b, earlier in the list, keeps the record.
    EXPECT_EQ(records.longest_distance.workout->file_name, "b.ss");
    EXPECT_EQ(records.longest_time.workout->file_name, "c.tkl");
    EXPECT_EQ(records.longest_time.value, 9000u);
}

TEST(HeartRateZones, RangesAndTheTimeOfEachPointUpToTheNext) {
    // Zones split 50 % to 100 % of the maximum into five bands of 10 %. For 190 they run 95 to
    // 113, 114 to 132 and so on, and each band ends one beat below the next band's low.
    auto ranges = zone_ranges(190);
    const int expected[5][2] = {{95, 113}, {114, 132}, {133, 151}, {152, 170}, {171, 190}};
    for (int z = 0; z < kZoneCount; ++z) {
        EXPECT_EQ(ranges[z].low, expected[z][0]);
        EXPECT_EQ(ranges[z].high, expected[z][1]);
        EXPECT_EQ(heart_rate_zone(expected[z][0], 190), z);
        EXPECT_EQ(heart_rate_zone(expected[z][1], 190), z);
    }
    EXPECT_EQ(heart_rate_zone(94, 190), -1);
    EXPECT_EQ(heart_rate_zone(220, 190), 4);   // above the maximum: the top zone
    EXPECT_EQ(heart_rate_zone(251, 190), -1);  // no valid reading
    // 50 % of 185 is 92.5, which rounds up to 93.
    EXPECT_EQ(zone_ranges(185)[0].low, 93);    // 92.5 rounds up to a whole beat

    TrackLog track;
    track.add(overview_point(0, 0, 100));   // 5 s in zone 1
    track.add(overview_point(5, 0, 150));   // 10 s in zone 3
    track.add(overview_point(15, 0, 150));  // an 11 s gap counts for none
    track.add(overview_point(26, 0, 20));   // no reading: 4 s for none
    track.add(overview_point(30, 0, 80));   // below zone 1: 2 s measured only
    track.add(overview_point(32, 0, 200));  // the last point counts for none
    // Each point counts for the time up to the next point when that gap is at most 10 s. The
    // measured time adds the 2 s below zone 1 to the 15 s spent in zones, giving 17.
    ZoneTimes times = heart_rate_zone_times(track, 190);
    EXPECT_TRUE(times.has_heart_rate);
    EXPECT_EQ(times.seconds, (std::array<uint32_t, 5>{5, 0, 10, 0, 0}));
    EXPECT_EQ(times.measured_seconds, 17u);

    // Points made without a heart rate give no heart-rate times at all.
    EXPECT_FALSE(heart_rate_zone_times(track_of({0, 1}, {0, 0}), 190).has_heart_rate);
}

}  // namespace
}  // namespace kestrun
