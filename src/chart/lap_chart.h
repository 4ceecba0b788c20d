#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workout/workout.h"

// The lap chart of a workout: one bar per lap of the lap list, the fastest and the slowest lap
// marked, the average lap time as a line.
namespace kestrun {

struct LapBar {
    uint32_t duration = 0;  // hundredths of a second
    uint32_t split = 0;     // cumulative time at the end of the lap
};

struct LapChartData {
    std::vector<LapBar> bars;
    int fastest = -1;  // index into bars; -1 without laps
    int slowest = -1;
    uint32_t average = 0;  // hundredths, truncated
    uint32_t longest = 0;  // the largest duration, for the scale

    bool empty() const { return bars.empty(); }
};

// A lap whose cumulative time lies before the previous lap's (a damaged record) counts as a lap
// of no time rather than one of about 497 days. Among equal durations the later lap is the
// fastest, as in the lap summary, and the later lap is the slowest too.
LapChartData lap_chart_data(const Workout& workout);

// What the chart shows, in words of the current language: "20 laps, fastest lap 7 in 01:27.90,
// slowest lap 19 in 01:31.20, average 01:29.10".
std::string lap_chart_description(const LapChartData& data);
// The hover text of bar `index`: its 1-based number, lap time and split time.
std::string lap_bar_text(const LapChartData& data, std::size_t index);

}  // namespace kestrun
