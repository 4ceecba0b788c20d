/*
 * Maps the chart options to and from the settings' GraphType triple and Legend list. Reading drops
 * legend values of 5 and above and falls back to the speed when none are left. Writing keeps each
 * GraphType number whose choice did not change.
 */
#include "chart/chart_options.h"

#include <algorithm>

namespace kestrun {

bool ChartOptions::shows(ChartSeries series) const {
    return std::find(legend.begin(), legend.end(), static_cast<uint32_t>(series)) != legend.end();
}

void ChartOptions::set_shown(ChartSeries series, bool shown) {
    auto value = static_cast<uint32_t>(series);
    if (shown) {
        if (!shows(series))
            legend.push_back(value);
        return;
    }
    legend.erase(std::remove(legend.begin(), legend.end(), value), legend.end());
    // An empty list would read back as the speed: keep a value that shows nothing instead.
    if (legend.empty())
        legend.push_back(0);
}

ChartOptions chart_options_from_settings(const std::array<uint32_t, 3>& graph_type,
                                         const std::vector<uint32_t>& legend) {
    ChartOptions options;
    options.x_axis = graph_type[0] == 0 ? ChartXAxis::Time : ChartXAxis::Distance;
    options.pace = graph_type[1] == 1;
    options.smoothing = graph_type[2] != 0;
    options.legend.clear();
    for (uint32_t value : legend)
        if (value < 5)
            options.legend.push_back(value);
    if (options.legend.empty())
        options.legend.push_back(1);
    return options;
}

void store_chart_options(const ChartOptions& options, std::array<uint32_t, 3>& graph_type,
                         std::vector<uint32_t>& legend) {
    // Each choice is compared as this code reads it. A stored 7 for pace reads as speed, so it is
    // rewritten only when pace is turned on.
    ChartOptions stored = chart_options_from_settings(graph_type, legend);
    if (stored.x_axis != options.x_axis)
        graph_type[0] = options.x_axis == ChartXAxis::Time ? 0 : 1;
    if (stored.pace != options.pace)
        graph_type[1] = options.pace ? 1 : 0;
    if (stored.smoothing != options.smoothing)
        graph_type[2] = options.smoothing ? 1 : 0;
    // The legend is written as it stands, so set_shown's placeholder 0 is stored too.
    legend = options.legend;
}

}  // namespace kestrun
