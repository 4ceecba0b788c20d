#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The user's choices for the track chart, kept in the user's settings: "GraphType" holds three
// values (x axis, speed or pace, smoothing) and "Legend" the series shown.
namespace kestrun {

enum class ChartXAxis { Time, Distance };

// The values of "Legend" that name a series; other values below 5 are kept but show nothing.
enum class ChartSeries : uint32_t { Speed = 1, HeartRate = 2, Altitude = 3 };

struct ChartOptions {
    ChartXAxis x_axis = ChartXAxis::Distance;
    bool pace = false;  // the speed series shown as pace (minutes per distance unit)
    bool smoothing = false;
    std::vector<uint32_t> legend = {1};

    bool operator==(const ChartOptions&) const = default;
    bool shows(ChartSeries series) const;
    // Adds or removes the series in the legend; the legend never ends up empty of values, since
    // an empty "Legend" reads back as the speed alone.
    void set_shown(ChartSeries series, bool shown);
};

// "GraphType" values: the first is 0 for time and anything else for distance; the second is 1
// for pace and anything else for speed; the third is 0 for no smoothing.
ChartOptions chart_options_from_settings(const std::array<uint32_t, 3>& graph_type,
                                         const std::vector<uint32_t>& legend);
// Writes the options back; a value whose choice did not change keeps the number it had, so a
// value this program does not know survives until the user changes that choice.
void store_chart_options(const ChartOptions& options, std::array<uint32_t, 3>& graph_type,
                         std::vector<uint32_t>& legend);

}  // namespace kestrun
