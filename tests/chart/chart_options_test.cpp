/*
 * Checks that chart options are read from the settings' three-number graph type and legend list,
 * and that storing them writes back only the choices that changed. The read cases show how the
 * graph type is read: index 0 gives the x axis (0 is Time, anything else Distance), index 1 turns
 * pace on only when it is 1, and index 2 turns smoothing on when it is non-zero. Unknown legend
 * numbers are dropped, and an empty result falls back to {1}.
 */
#include "chart/chart_options.h"

#include <gtest/gtest.h>

namespace kestrun {
namespace {

struct ReadCase {
    std::array<uint32_t, 3> graph_type;
    std::vector<uint32_t> legend;
    ChartXAxis x_axis;
    bool pace;
    bool smoothing;
    std::vector<uint32_t> shown;
};

TEST(ChartOptions, ReadFromTheSettings) {
    const ReadCase cases[] = {
        {{1, 3, 0}, {1}, ChartXAxis::Distance, false, false, {1}},  // the defaults
        {{0, 1, 1}, {2, 3}, ChartXAxis::Time, true, true, {2, 3}},
        {{7, 0, 9}, {1, 9, 2}, ChartXAxis::Distance, false, true, {1, 2}},
        {{1, 3, 0}, {}, ChartXAxis::Distance, false, false, {1}},
        {{1, 3, 0}, {7, 9}, ChartXAxis::Distance, false, false, {1}},
    };
    for (const ReadCase& c : cases) {
        ChartOptions o = chart_options_from_settings(c.graph_type, c.legend);
        EXPECT_EQ(o.x_axis, c.x_axis);
        EXPECT_EQ(o.pace, c.pace);
        EXPECT_EQ(o.smoothing, c.smoothing);
        EXPECT_EQ(o.legend, c.shown);
    }
}

// Storing rewrites only the numbers of choices that differ: pace was still off, so its 3 survives
// the first store, and the second store writes 0 and 1.
TEST(ChartOptions, StoringKeepsTheNumbersOfUnchangedChoices) {
    std::array<uint32_t, 3> graph_type = {1, 3, 0};
    std::vector<uint32_t> legend = {1};
    ChartOptions o = chart_options_from_settings(graph_type, legend);
    o.smoothing = true;
    o.set_shown(ChartSeries::Altitude, true);
    store_chart_options(o, graph_type, legend);
    EXPECT_EQ(graph_type, (std::array<uint32_t, 3>{1, 3, 1}));  // the 3 stays
    EXPECT_EQ(legend, (std::vector<uint32_t>{1, 3}));

    o.pace = true;
    o.x_axis = ChartXAxis::Time;
    store_chart_options(o, graph_type, legend);
    EXPECT_EQ(graph_type, (std::array<uint32_t, 3>{0, 1, 1}));
    EXPECT_EQ(chart_options_from_settings(graph_type, legend).legend, legend);
}

// A stored legend with nothing shown must read back as nothing, unlike the empty list of the read
// cases, which falls back to {1}.
TEST(ChartOptions, HidingEverySeriesDoesNotBringTheSpeedBack) {
    ChartOptions o;
    o.set_shown(ChartSeries::Speed, false);
    EXPECT_FALSE(o.shows(ChartSeries::Speed));
    // Read back as the settings would: still nothing shown.
    ChartOptions read = chart_options_from_settings({1, 3, 0}, o.legend);
    EXPECT_FALSE(read.shows(ChartSeries::Speed));
    EXPECT_FALSE(read.shows(ChartSeries::HeartRate));
    o.set_shown(ChartSeries::HeartRate, true);
    // Showing HeartRate a second time must not add its number 2 to the legend again.
    o.set_shown(ChartSeries::HeartRate, true);
    EXPECT_EQ(std::count(o.legend.begin(), o.legend.end(), 2u), 1);
}

}  // namespace
}  // namespace kestrun
