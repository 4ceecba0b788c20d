/*
 * Tests the lap statistics: formatting of hundredths, lap durations derived from cumulative split
 * times, the four-value lap summary, and the search for fixed and positioned track points.
 * split_lap turns a running total in hundredths into a split whose hundredths are stored as two
 * decimal digits in one byte, tens in the high nibble; workout_of feeds it running totals so each
 * lap lasts the given duration. The summary's stored lap count is a single byte and decides
 * whether a summary is shown, while the rows follow the laps actually stored.
 */
#include "workout/statistics.h"

#include <gtest/gtest.h>

namespace kestrun {
namespace {

LapRecord split_lap(uint32_t hundredths) {
    uint32_t seconds = hundredths / 100;
    uint8_t cs = static_cast<uint8_t>(hundredths % 100);
    LapRecord lap;
    lap.set_split(static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                  static_cast<uint8_t>(seconds % 60),
                  static_cast<uint8_t>((cs / 10) << 4 | cs % 10));
    return lap;
}

// A workout whose laps last the given durations (hundredths), with a matching stored count.
Workout workout_of(std::initializer_list<uint32_t> durations) {
    Workout w;
    uint32_t total = 0;
    // total += d makes each split a running sum: durations 6000, 5950, 5950 give splits 6000,
    // 11950 and 17900.
    for (uint32_t d : durations)
        w.add_lap(split_lap(total += d));
    w.summary.set_lap_count(static_cast<uint8_t>(durations.size()));
    return w;
}

TEST(Statistics, SplitAndLapTimeTexts) {
    EXPECT_EQ(lap_time_text(372345), "01:02:03.45");
    EXPECT_EQ(lap_time_text(359999), "59:59.99");
    EXPECT_EQ(lap_time_text(0), "00:00.00");
    // The 256 hours come back as 0 hours and 256 × 60 + 1 = 15361 minutes, the hour overflow being
    // folded into the minutes.
    SplitTime wrapped = split_hundredths(256u * 360000u + 6100u);  // 256 h 1 min 1 s
    EXPECT_EQ(wrapped.hours, 0);
    EXPECT_EQ(wrapped.minutes, 256u * 60u + 1u);
    EXPECT_EQ(wrapped.seconds, 1u);
}

TEST(Statistics, SummaryOfEqualLapsTakesTheLaterFastest) {
    Workout w = workout_of({6000, 5950, 5950});
    LapSummary s = lap_summary(&w);
    EXPECT_EQ(s.values[0], "02:59.00");
    EXPECT_EQ(s.values[1], "3");
    // Laps 2 and 3 are equally fast; the later one, lap 3, is named.
    EXPECT_EQ(s.values[2], "Lap 3 ( 00:59.50 )");
    EXPECT_EQ(s.values[3], "00:59.66");  // 17900 / 3 = 5966.67, truncated
}

TEST(Statistics, AverageIsTruncatedAndLongFastLapShowsHours) {
    Workout w = workout_of({6001, 6001, 6002});
    EXPECT_EQ(lap_summary(&w).values[3], "01:00.01");

    Workout hour = workout_of({360000, 360100});
    EXPECT_EQ(lap_summary(&hour).values[2], "Lap 1 ( 01:00:00.00 )");
}

TEST(Statistics, ManyLapsCountTheListAndAStoredZeroShowsNothing) {
    Workout w300;
    for (uint32_t i = 1; i <= 300; ++i)
        w300.add_lap(split_lap(i * 1000));
    w300.summary.set_lap_count(44);  // 300 mod 256
    EXPECT_EQ(lap_summary(&w300).values[1], "300");
    EXPECT_EQ(lap_rows(w300).size(), 300u);

    Workout w256;
    for (uint32_t i = 1; i <= 256; ++i)
        w256.add_lap(split_lap(i * 1000));
    w256.summary.set_lap_count(0);
    for (const std::string& v : lap_summary(&w256).values)
        EXPECT_EQ(v, "---");
    EXPECT_EQ(lap_rows(w256).size(), 256u);

    Workout empty;
    for (const std::string& v : lap_summary(&empty).values)
        EXPECT_EQ(v, "---");
    for (const std::string& v : lap_summary(nullptr).values)
        EXPECT_EQ(v, "---");
    EXPECT_TRUE(lap_rows(empty).empty());
}

TEST(Statistics, LapRowsShowDurationAndSplit) {
    Workout w;
    w.add_lap(split_lap(31234));
    LapRecord second;
    second.set_split(1, 2, 3, 0x9A);  // hundredths digit clamped: 99
    w.add_lap(second);
    auto rows = lap_rows(w);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, "1");
    EXPECT_EQ(rows[0].lap_time, "05:12.34");
    EXPECT_EQ(rows[0].split_time, "05:12.34");
    EXPECT_EQ(rows[1].split_time, "01:02:03.99");
    // The second lap time is the difference of the two splits in hundredths.
    EXPECT_EQ(rows[1].lap_time, lap_time_text(372399 - 31234));
}

// A damaged file whose second split runs backwards: that lap has no time, the next counts from
// the latest end before it, and the summary adds up to the last end.
TEST(Statistics, ASplitRunningBackwardsIsALapOfNoTime) {
    Workout w;
    for (uint32_t split : {6123u, 5980u, 9005u})
        w.add_lap(split_lap(split));
    w.summary.set_lap_count(3);
    auto rows = lap_rows(w);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].lap_time, "01:01.23");
    EXPECT_EQ(rows[1].lap_time, "00:00.00");
    EXPECT_EQ(rows[1].split_time, "00:59.80");
    EXPECT_EQ(rows[2].lap_time, "00:28.82");
    EXPECT_EQ(lap_durations(w), (std::vector<uint32_t>{6123, 0, 2882}));
    // lap_end gives the latest end so far, 6123, not lap 1's own backward split of 5980, so lap 2
    // lasts 9005 - 6123 = 2882.
    EXPECT_EQ(lap_end(w, 1), 6123u);
    LapSummary s = lap_summary(&w);
    EXPECT_EQ(s.values[0], "01:30.05");
    EXPECT_EQ(s.values[2], "Lap 2 ( 00:00.00 )");
    // The average is 9005 / 3 = 3001.67, truncated to 3001.
    EXPECT_EQ(s.values[3], "00:30.01");

    // The last split running backwards leaves the total at the latest end.
    w.add_lap(split_lap(100));
    w.summary.set_lap_count(4);
    EXPECT_EQ(lap_summary(&w).values[0], "01:30.05");
    // A fourth split of 100 lies before the latest end, so that lap lasts 0 and the total stays
    // 9005.
    EXPECT_EQ(lap_duration(w, 3), 0u);
}

TEST(Statistics, FirstFixedAndLastPositionedPoints) {
    TrackLog track;
    // Both searches give -1 for a null track or one without points.
    EXPECT_EQ(first_fixed_point(nullptr), -1);
    EXPECT_EQ(last_positioned_point(&track), -1);
    TrackPoint no_position;
    no_position.set_longitude(TrackPoint::kNoPosition);
    TrackPoint not_fixed;
    not_fixed.set_point_type(2);
    TrackPoint fixed;
    fixed.bytes[0] = 0x30;  // high nibble is not interpreted: type 0
    track.add(no_position);
    track.add(not_fixed);
    track.add(fixed);
    track.add(no_position);
    // Points without a position or with a point type other than 0 are skipped, so index 2 is the
    // only fixed point; the trailing point has no position, so 2 is also the last positioned one.
    EXPECT_EQ(first_fixed_point(&track), 2);
    EXPECT_EQ(last_positioned_point(&track), 2);
}

}  // namespace
}  // namespace kestrun
