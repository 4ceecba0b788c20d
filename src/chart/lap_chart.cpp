/*
 * Turns a workout's lap list into chart data and the texts that describe it. lap_chart_data builds
 * one bar per lap with its duration and split and picks out the fastest lap, the slowest lap and
 * the average; the two text functions only read that result. Indices in the data are 0-based,
 * while every text shows lap numbers 1-based.
 */
#include "chart/lap_chart.h"

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/statistics.h"

namespace kestrun {

LapChartData lap_chart_data(const Workout& workout) {
    LapChartData data;
    std::size_t count = workout.lap_count_in_list();
    data.bars.reserve(count);
    // The durations are indexed by the same lap index as the lap list, so they must hold at least
    // count entries.
    const std::vector<uint32_t> durations = lap_durations(workout);
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        LapBar bar;
        bar.split = lap_cumulative(workout.lap(i));
        bar.duration = durations[i];
        data.bars.push_back(bar);
        // The sum is a double, so adding many long laps cannot wrap as a uint32_t would.
        sum += bar.duration;
        // "<=" lets a later lap win a tie for fastest, and ">=" below does the same for slowest:
        // durations 9000, 8790, 8790 give fastest 2. With a single lap, both indices are 0.
        if (data.fastest < 0 || bar.duration <= data.bars[data.fastest].duration)
            data.fastest = static_cast<int>(i);
        if (data.slowest < 0 || bar.duration >= data.bars[data.slowest].duration)
            data.slowest = static_cast<int>(i);
    }
    if (count > 0) {
        // The average is truncated: a sum of 17581 over two laps is 8790.5, stored as 8790.
        data.average = static_cast<uint32_t>(sum / static_cast<double>(count));
        // The slowest bar holds the largest duration, so its duration is the scale's maximum.
        data.longest = data.bars[data.slowest].duration;
    }
    return data;
}

std::string lap_chart_description(const LapChartData& data) {
    if (data.empty())
        return GetText(kStrChartNoLaps);
    // A single lap shows only its own time, since its fastest, slowest and average would all be
    // that same time.
    if (data.bars.size() == 1)
        return format_text(GetText(kStrChartOneLap).c_str(),
                           lap_time_text(data.bars[0].duration).c_str());
    // The arguments follow the placeholders of the description text in order: lap count, fastest
    // number and time, slowest number and time, and average.
    return format_text(GetText(kStrChartLapDescription).c_str(), static_cast<int>(data.bars.size()),
                       data.fastest + 1, lap_time_text(data.bars[data.fastest].duration).c_str(),
                       data.slowest + 1, lap_time_text(data.bars[data.slowest].duration).c_str(),
                       lap_time_text(data.average).c_str());
}

std::string lap_bar_text(const LapChartData& data, std::size_t index) {
    // An index past the last bar yields an empty string.
    if (index >= data.bars.size())
        return {};
    const LapBar& bar = data.bars[index];
    return format_text(GetText(kStrChartLapTip).c_str(), static_cast<int>(index + 1),
                       lap_time_text(bar.duration).c_str(), lap_time_text(bar.split).c_str());
}

}  // namespace kestrun
