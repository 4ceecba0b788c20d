/*
 * Lays out and draws the lap bar chart. layout_lap_chart derives the time scale, the plot
 * rectangle and one rectangle per bar from LapChartData. draw_lap_chart paints the grid, bars,
 * average line, lap numbers and legend from that layout, and lap_bar_at maps a pointer position
 * back to a bar. The legend is placed by lap_legend both when laying out and when drawing, so both
 * calls need the same width and text metrics for the plot's top to clear the legend as drawn.
 */
#include "chart/chart_drawing.h"

#include <algorithm>
#include <cmath>

#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/statistics.h"

namespace kestrun {
namespace {

constexpr double kMargin = 8;
constexpr double kSample = 12;  // legend colour sample

// A share of 0 (scale.low) maps to the plot's bottom and 1 (scale.high) to its top. Values outside
// the scale are clamped, so they sit on an edge.
double value_y(const LapChartLayout& layout, double seconds) {
    const AxisScale& s = layout.scale;
    double share = (seconds - s.low) / (s.high - s.low);
    return layout.plot.y + layout.plot.height * (1.0 - std::clamp(share, 0.0, 1.0));
}

// Every k-th lap is labelled so that the numbers do not run into each other.
std::size_t label_step(std::size_t count, double column_width, double label_width) {
    // Returns the smallest step whose columns together are as wide as one label, or that reaches
    // the lap count. For example, with 3 px columns and 20 px labels, steps 1, 2 and 5 give 3, 6
    // and 15 px, so the step is 10 (30 px).
    for (std::size_t step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
        if (column_width * static_cast<double>(step) >= label_width || step >= count)
            return step;
    // Reached only when even step 5000 is too narrow and the lap count exceeds 5000.
    return 10000;
}

// One legend item. x and y are its top-left corner, set by lap_legend's placement.
struct LegendEntry {
    ChartColor color;
    std::string text;
    bool as_line = false;  // the average's dashed line rather than a bar's colour
    double x = 0;
    double y = 0;
};

// The two marked laps and the average, placed in as many rows as the width needs.
std::vector<LegendEntry> lap_legend(const LapChartData& data, double width,
                                    const ChartCanvas& metrics) {
    std::vector<LegendEntry> entries;
    // No laps means no legend, so the layout puts the plot's top at the margin.
    if (data.empty())
        return entries;
    std::string lap = GetText(kStrLap);
    entries.push_back({chart_colors::kFastest, GetText(kStrChartFastest) + " (" + lap + " " +
                                                   std::to_string(data.fastest + 1) + ")"});
    entries.push_back({chart_colors::kSlowest, GetText(kStrChartSlowest) + " (" + lap + " " +
                                                   std::to_string(data.slowest + 1) + ")"});
    std::string average = GetText(kStrChartAverage);
    // Only the first "%s" of the average text takes the lap time; a text without one is shown as
    // it is.
    auto at = average.find("%s");
    if (at != std::string::npos)
        average.replace(at, 2, lap_time_text(data.average));
    entries.push_back({chart_colors::kAverage, average, true});
    double x = kMargin;
    double y = kMargin;
    for (LegendEntry& entry : entries) {
        // Colour sample (half as wide again for the dashed line), a 4 px gap and the text. This
        // matches the offsets draw_lap_chart uses.
        double entry_width =
            kSample * (entry.as_line ? 1.5 : 1.0) + 4 + metrics.text_width(entry.text);
        // Wraps to a new row when the entry would pass the right margin, but never before the
        // first entry of a row, so an entry wider than the chart still gets a row of its own.
        if (x > kMargin && x + entry_width > width - kMargin) {
            x = kMargin;
            y += metrics.text_height() + 2;
        }
        entry.x = x;
        entry.y = y;
        // 16 px between entries in a row.
        x += entry_width + 16;
    }
    return entries;
}

}  // namespace

ChartColor series_color(ChartSeries kind) {
    switch (kind) {
        case ChartSeries::HeartRate:
            return chart_colors::kHeartRate;
        case ChartSeries::Altitude:
            return chart_colors::kAltitude;
        case ChartSeries::Speed:
            // Speed, and any value not listed in the switch, get the speed colour.
            break;
    }
    return chart_colors::kSpeed;
}

LapChartLayout layout_lap_chart(const LapChartData& data, double width, double height,
                                const ChartCanvas& metrics) {
    LapChartLayout layout;
    layout.width = width;
    layout.height = height;
    double line = metrics.text_height();
    std::vector<LegendEntry> legend = lap_legend(data, width, metrics);
    // The plot starts one text line below the last legend row's top, plus 8 px; without a legend,
    // the margin stands in for that row.
    double top = (legend.empty() ? kMargin : legend.back().y) + line + 8;
    // Two text lines and 6 px are kept free under the plot.
    double bottom = height - kMargin - 2 * line - 6;  // lap numbers and the axis title

    double shortest = 0;
    double longest = 0;
    if (!data.empty()) {
        // The fastest and slowest bars hold the smallest and largest durations, converted from
        // hundredths to seconds.
        shortest = data.bars[data.fastest].duration / 100.0;
        longest = data.bars[data.slowest].duration / 100.0;
    }
    // Start the axis below the fastest lap rather than at zero, so that a second's difference
    // between laps of ninety seconds can be seen.
    double spread = longest - shortest;
    // Example: laps of 87.9 s and 91.2 s give a spread of 3.3; 0.6 × 3.3 = 1.98 is below 0.03 ×
    // 91.2 = 2.736, so the base is 85.164. When all laps are equal, the base is 97 % of their
    // time; it never goes below zero.
    double base = std::max(0.0, shortest - std::max(spread * 0.6, longest * 0.03));
    // One tick per 2.2 text lines of plot height, at least two. With 200 px of height and a 14 px
    // line, this gives 200 / 30.8 → 6 ticks.
    int tick_count = std::max(2, static_cast<int>((bottom - top) / (line * 2.2)));
    layout.scale = time_scale(base, longest, tick_count);

    double label_width = 0;
    for (double tick : layout.scale.ticks)
        label_width = std::max(label_width, metrics.text_width(time_tick_text(tick)));
    // The plot starts after the widest tick label plus 6 px, where draw_lap_chart right-aligns
    // those labels.
    double left = kMargin + label_width + 6;
    double right = width - kMargin;
    // Width and height are kept at least 1 px even when the chart is too small for its margins.
    layout.plot = {left, top, std::max(1.0, right - left), std::max(1.0, bottom - top)};

    std::size_t count = data.bars.size();
    // Without bars, the layout keeps only its scale and plot; column_width and bars are not set.
    if (count == 0)
        return layout;
    layout.column_width = layout.plot.width / static_cast<double>(count);
    // Bars take 72 % of a column of at least 4 px, centred in it (a 10 px column gives a 7.2 px
    // bar). Narrower columns are filled whole, so the bars stay visible.
    double bar_width = layout.column_width >= 4 ? layout.column_width * 0.72 : layout.column_width;
    double plot_bottom = layout.plot.y + layout.plot.height;
    layout.bars.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        double center = layout.plot.x + layout.column_width * (static_cast<double>(i) + 0.5);
        double y = value_y(layout, data.bars[i].duration / 100.0);
        // Each bar runs from its value's height down to the plot's bottom.
        layout.bars.push_back({center - bar_width / 2, y, bar_width, plot_bottom - y});
    }
    return layout;
}

void draw_lap_chart(const LapChartData& data, const LapChartLayout& layout, ChartCanvas& canvas) {
    using namespace chart_colors;
    const ChartRect& plot = layout.plot;
    double line = canvas.text_height();
    double plot_bottom = plot.y + plot.height;
    canvas.fill_rect(0, 0, layout.width, layout.height, kBackground);

    for (double tick : layout.scale.ticks) {
        double y = value_y(layout, tick);
        canvas.line(plot.x, y, plot.x + plot.width, y, {kGrid, 1, false});
        canvas.text(plot.x - 6, y - line / 2, time_tick_text(tick), kText, TextAlign::Right);
    }
    canvas.line(plot.x, plot.y, plot.x, plot_bottom, {kAxis, 1, false});
    canvas.line(plot.x, plot_bottom, plot.x + plot.width, plot_bottom, {kAxis, 1, false});

    for (std::size_t i = 0; i < layout.bars.size(); ++i) {
        const ChartRect& bar = layout.bars[i];
        // Fastest is tested first, so when fastest and slowest are the same bar (one lap, or all
        // laps equal), it takes the fastest colour.
        ChartColor color = static_cast<int>(i) == data.fastest   ? kFastest
                           : static_cast<int>(i) == data.slowest ? kSlowest
                                                                 : kBar;
        canvas.fill_rect(bar.x, bar.y, bar.width, bar.height, color);
    }
    if (!data.empty()) {
        double y = value_y(layout, data.average / 100.0);
        canvas.line(plot.x, y, plot.x + plot.width, y, {kAverage, 1.5, true});
    }

    // Lap numbers under the bars, and the axis title.
    std::size_t count = data.bars.size();
    // The last lap's number has the most digits, so its width bounds every label.
    std::string widest = std::to_string(count);
    std::size_t step = label_step(count, layout.column_width, canvas.text_width(widest) + 6);
    for (std::size_t i = 0; i < count; ++i) {
        // Only laps whose 1-based number is a multiple of step are labelled: with step 5, that is
        // laps 5, 10, 15 and so on.
        if ((i + 1) % step != 0)
            continue;
        double center = plot.x + layout.column_width * (static_cast<double>(i) + 0.5);
        canvas.text(center, plot_bottom + 3, std::to_string(i + 1), kText, TextAlign::Center);
    }
    canvas.text(plot.x + plot.width / 2, plot_bottom + line + 5, GetText(kStrLap), kText,
                TextAlign::Center);

    // Recomputed with the layout's width and this canvas's metrics, it lands where
    // layout_lap_chart reserved space for it.
    for (const LegendEntry& entry : lap_legend(data, layout.width, canvas)) {
        double x = entry.x;
        if (entry.as_line) {
            canvas.line(x, entry.y + line / 2, x + kSample * 1.5, entry.y + line / 2,
                        {entry.color, 1.5, true});
            x += kSample * 1.5 + 4;
        } else {
            canvas.fill_rect(x, entry.y + line / 2 - kSample / 2, kSample, kSample, entry.color);
            x += kSample + 4;
        }
        canvas.text(x, entry.y, entry.text, kText, TextAlign::Left);
    }
}

int lap_bar_at(const LapChartLayout& layout, double x, double y) {
    if (layout.bars.empty() || !layout.plot.contains(x, y))
        return -1;
    // The column index comes from the horizontal offset alone. The bounds check catches a point on
    // the plot's right edge, which would give an index one past the last bar.
    auto index = static_cast<std::size_t>((x - layout.plot.x) / layout.column_width);
    return index < layout.bars.size() ? static_cast<int>(index) : -1;
}

void draw_chart_message(const std::string& text, double width, double height, ChartCanvas& canvas) {
    canvas.fill_rect(0, 0, width, height, chart_colors::kBackground);
    // Centres the single line vertically by lifting it half a text height.
    canvas.text(width / 2, height / 2 - canvas.text_height() / 2, text, chart_colors::kText,
                TextAlign::Center);
}

}  // namespace kestrun
