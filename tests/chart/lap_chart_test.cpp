/*
 * Tests lap_chart_data, which turns a workout's lap splits into bars with durations and marks the
 * fastest, slowest and average lap, along with the English texts that describe the chart. Workouts
 * come from the fixture's split builder or from a session file written to a temporary folder and
 * read back.
 */
#include "chart/lap_chart.h"

#include <gtest/gtest.h>

#include <fstream>

#include "chart/chart_fixture.h"
#include "platform/byte_order.h"
#include "settings/language.h"
#include "support/temp_dir.h"
#include "workout/session_file.h"

namespace kestrun {
namespace {

using testing::lap_ending_at;
using testing::workout_of_laps;

struct MarksCase {
    const char* what;
    std::vector<uint32_t> durations;
    int fastest;
    int slowest;
    uint32_t average;
};

// Ties go to the later lap, and the average is the total divided by the count, truncated: 17900 /
// 3 gives 5966 and 18100 / 3 gives 6033.
TEST(LapChart, MarksFastestSlowestAndAverage) {
    const MarksCase cases[] = {
        {"equal fastest: the later wins", {6000, 5950, 5950}, 2, 0, 5966},
        {"equal slowest: the later wins", {6100, 5900, 6100}, 1, 2, 6033},
        {"average truncated to hundredths", {6001, 6001, 6002}, 1, 2, 6001},
        {"one lap is fastest and slowest", {4500}, 0, 0, 4500},
    };
    for (const MarksCase& c : cases) {
        SCOPED_TRACE(c.what);
        LapChartData data = lap_chart_data(workout_of_laps(c.durations));
        ASSERT_EQ(data.bars.size(), c.durations.size());
        for (std::size_t i = 0; i < c.durations.size(); ++i)
            EXPECT_EQ(data.bars[i].duration, c.durations[i]);
        EXPECT_EQ(data.fastest, c.fastest);
        EXPECT_EQ(data.slowest, c.slowest);
        EXPECT_EQ(data.average, c.average);
    }
}

TEST(LapChart, LapEndingBeforeThePreviousCountsAsNoTime) {
    // A damaged record must not become a bar of 497 days that flattens every other bar.
    Workout workout;
    workout.add_lap(lap_ending_at(6000));
    workout.add_lap(lap_ending_at(5000));
    workout.add_lap(lap_ending_at(12000));
    LapChartData data = lap_chart_data(workout);
    EXPECT_EQ(data.bars[1].duration, 0u);
    // The third lap is measured from the 6000 split, not from the damaged 5000: 12000 - 6000 =
    // 6000. It ties with lap 1 and, being later, is the slowest.
    EXPECT_EQ(data.bars[2].duration, 6000u);
    EXPECT_EQ(data.slowest, 2);
    EXPECT_EQ(data.longest, 6000u);
}

TEST(LapChart, StopwatchLapsOfMoreThan255AndBcdHundredths) {
    // A stopwatch session of 300 laps stores lap_count 44; the chart follows the list.
    std::vector<uint32_t> durations(300, 2512);
    Workout workout = workout_of_laps(durations);
    // The lap count is held in one byte, so 300 laps wrap to 300 - 256 = 44.
    EXPECT_EQ(workout.summary.bytes[2], 44);
    LapBar last = lap_chart_data(workout).bars.back();
    EXPECT_EQ(last.split, 300u * 2512u);

    Workout clamped;
    LapRecord lap;
    lap.set_split(0, 1, 2, 0x9A);  // hundredths digit 10 reads as 9
    clamped.add_lap(lap);
    // A split of 0:01:02 with hundredths read as 99 gives 6200 + 99 = 6299.
    EXPECT_EQ(lap_chart_data(clamped).bars[0].duration, 6299u);
}

TEST(LapChart, SessionSummaryFileLaps) {
    // Lap File v2.0U built from the documented layout: header, 144-byte name block, summary, laps.
    std::vector<uint8_t> bytes(48 + 144 + 48, 0);
    std::string header = "<< Watch Lap File v2.0U";
    std::copy(header.begin(), header.end(), bytes.begin());
    write_u32_le(&bytes[48], 144);
    write_u32_le(&bytes[52], 128);
    // The summary starts at 48 + 144 = 192, and its byte 2 holds the lap count, as workout_of_laps
    // also sets it.
    bytes[192 + 2] = 3;  // lap_count
    for (uint32_t split : {9000u, 17950u, 27000u}) {
        LapRecord lap = lap_ending_at(split);
        bytes.insert(bytes.end(), lap.bytes.begin(), lap.bytes.end());
    }
    testing::TempDir dir;
    std::string path = dir.file("20110207082550.ss");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    Workout workout;
    std::string name;
    ASSERT_EQ(read_session_file(path, &workout, &name), 0);
    LapChartData data = lap_chart_data(workout);
    ASSERT_EQ(data.bars.size(), 3u);
    EXPECT_EQ(data.fastest, 1);
    EXPECT_EQ(data.slowest, 2);
    // Splits of 9000, 17950 and 27000 give laps of 9000, 8950 and 9050, so lap 1 is the fastest
    // and lap 2 the slowest.
    EXPECT_EQ(data.bars[1].duration, 8950u);
}

TEST(LapChart, DescriptionSaysWhatTheChartShows) {
    // The expected texts are English, so the built-in English strings are selected before anything
    // is formatted.
    UseBuiltInEnglish();
    // 20 laps of 01:29.10 but lap 3 (01:28.20), lap 7 (01:27.90) and lap 19 (01:31.20).
    std::vector<uint32_t> durations(20, 8910);
    durations[2] = 8820;
    durations[6] = 8790;
    durations[18] = 9120;
    LapChartData data = lap_chart_data(workout_of_laps(durations));
    EXPECT_EQ(lap_chart_description(data),
              "20 laps, fastest lap 7 in 01:27.90, slowest lap 19 in 01:31.20, average 01:29.10");
    // Bar index 6 is lap 7, and its split is 5 × 8910 + 8820 + 8790 = 62160 hundredths, or
    // 10:21.60. An index past the last bar gives an empty text.
    EXPECT_EQ(lap_bar_text(data, 6), "Lap 7: 01:27.90, split 10:21.60");
    EXPECT_EQ(lap_bar_text(data, 20), "");

    // 372000 hundredths is 3720 s, so the time gains an hour field: 01:02:00.00.
    EXPECT_EQ(lap_chart_description(lap_chart_data(workout_of_laps({372000}))),
              "1 lap in 01:02:00.00");
    EXPECT_EQ(lap_chart_description(lap_chart_data(Workout{})), "No laps");
}

}  // namespace
}  // namespace kestrun
