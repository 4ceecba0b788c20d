/*
 * Draws the track chart onto any ChartCanvas. A legend in wrapping rows sits at the top. Below it
 * is the plot, with one y axis per shown series (the first on the left, the rest side by side on
 * the right), x ticks and a title underneath, lap lines, and each series' envelope merged down to
 * one column per pixel. Pace uses a reversed axis with ticks on whole seconds. The returned plot
 * rectangle lets the caller map pointer positions back to x values.
 */
#include "chart/chart_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/formatting.h"

namespace kestrun {
namespace {

constexpr double kMargin = 8;
constexpr double kSampleLength = 18;

// One drawn y axis. Its widest tick label sets how much room the axis takes beside the plot.
struct SeriesAxis {
    ChartSeries kind;
    const Envelope* envelope;
    AxisScale scale;
    bool reversed = false;  // pace: the faster, the higher
    double label_width = 0;
    double x = 0;  // where the axis line stands
};

// Pace ticks are minutes shown as time. Other ticks get one decimal only when they are less than 1
// apart: steps of 0.5 give "7.5", steps of 20 give "140".
std::string tick_text(const TrackChartData& data, const SeriesAxis& axis, double value) {
    if (axis.kind == ChartSeries::Speed && data.pace)
        return time_tick_text(value * 60.0);
    double step = axis.scale.ticks.size() > 1 ? axis.scale.ticks[1] - axis.scale.ticks[0] : 1;
    return format_text(step < 1 ? "%.1f" : "%.0f", value);
}

std::string legend_text(const TrackChartData& data, ChartSeries kind) {
    std::string unit;
    switch (kind) {
        case ChartSeries::Speed:
            unit =
                data.pace ? pace_unit_label(true, data.units) : speed_unit_label(true, data.units);
            break;
        case ChartSeries::HeartRate:
            unit = " (" + GetText(kStrChartBpm) + ")";
            break;
        case ChartSeries::Altitude:
            unit = altitude_unit_label(true, data.units);
            break;
    }
    return series_name(data, kind) + unit;
}

// scale.low lies at the bottom of the plot and scale.high at the top, or the other way round when
// reversed. For low 4, high 7 and value 5 the share is 1/3, or 2/3 when reversed, which puts y a
// third of the height below the top.
double series_y(const SeriesAxis& axis, const ChartRect& plot, double value) {
    double share = (value - axis.scale.low) / (axis.scale.high - axis.scale.low);
    if (axis.reversed)
        share = 1.0 - share;
    return plot.y + plot.height * (1.0 - share);
}

// One polyline per stretch without a gap: in every pixel column the line comes in at the
// column's first value, runs down to its minimum and up to its maximum and leaves at its last.
void draw_envelope(const Envelope& envelope, const SeriesAxis& axis, const ChartRect& plot,
                   ChartCanvas& canvas) {
    // One column per whole pixel of plot width, and never fewer than one.
    auto columns = static_cast<std::size_t>(std::max(1.0, std::floor(plot.width)));
    Envelope shown = merge_envelope(envelope, columns);
    double column_width = plot.width / static_cast<double>(shown.columns.size());
    ChartPen pen{series_color(axis.kind), 1.0, false};
    std::vector<ChartPoint> run;
    // A run of a single point gets a second point half a pixel to its right so that it shows.
    auto flush = [&] {
        if (run.size() == 1)
            run.push_back({run[0].x + 0.5, run[0].y});
        if (!run.empty())
            canvas.polyline(run, pen);
        run.clear();
    };
    for (std::size_t c = 0; c < shown.columns.size(); ++c) {
        const EnvelopeColumn& column = shown.columns[c];
        // Empty columns add nothing and do not end the run. Only a column whose joined flag is
        // false starts a new polyline.
        if (column.empty())
            continue;
        if (!column.joined)
            flush();
        double x = plot.x + column_width * (static_cast<double>(c) + 0.5);
        run.push_back({x, series_y(axis, plot, column.first)});
        if (column.min != column.max) {
            // A column that ends at or above its start goes to its min and then its max; otherwise
            // max comes first. A column with one value throughout adds a single point.
            bool rising = column.last >= column.first;
            run.push_back({x, series_y(axis, plot, rising ? column.min : column.max)});
            run.push_back({x, series_y(axis, plot, rising ? column.max : column.min)});
        }
        if (column.last != column.first || column.min != column.max)
            run.push_back({x, series_y(axis, plot, column.last)});
    }
    flush();
}

}  // namespace

ChartRect draw_track_chart(const TrackChartData& data, const ChartOptions& options, double width,
                           double height, ChartCanvas& canvas) {
    using namespace chart_colors;
    // Without data, only the message is drawn, and the empty rectangle tells ChartView there is no
    // plot.
    if (data.empty()) {
        draw_chart_message(GetText(kStrChartNoTrack), width, height, canvas);
        return {};
    }
    canvas.fill_rect(0, 0, width, height, kBackground);
    double line = canvas.text_height();
    // The legend: one entry per series shown and the lap lines, in as many rows as it needs.
    struct LegendEntry {
        std::string text;
        ChartPen pen;
        bool vertical = false;
        double x = 0;
        double y = 0;
    };
    std::vector<LegendEntry> legend;
    for (ChartSeries kind : {ChartSeries::Speed, ChartSeries::HeartRate, ChartSeries::Altitude}) {
        if (options.shows(kind) && !data.series(kind).empty())
            legend.push_back({legend_text(data, kind), {series_color(kind), 2, false}});
    }
    if (!data.lap_boundaries.empty())
        legend.push_back({GetText(kStrLap), {kLapBoundary, 1, true}, true});
    double legend_x = kMargin;
    double legend_y = kMargin;
    for (LegendEntry& entry : legend) {
        double entry_width = kSampleLength + 4 + canvas.text_width(entry.text);
        // An entry moves to a new row when it would pass the right margin, unless it is already
        // first in its row. A very wide entry therefore still gets a row of its own.
        if (legend_x > kMargin && legend_x + entry_width > width - kMargin) {
            legend_x = kMargin;
            legend_y += line + 2;
        }
        entry.x = legend_x;
        entry.y = legend_y;
        legend_x += entry_width + 16;
    }
    double top = legend_y + line + 8;
    double bottom = height - kMargin - 2 * line - 6;
    int tick_count = std::max(2, static_cast<int>((bottom - top) / (line * 2.2)));

    std::vector<SeriesAxis> axes;
    for (ChartSeries kind : {ChartSeries::Speed, ChartSeries::HeartRate, ChartSeries::Altitude}) {
        const Envelope& envelope = data.series(kind);
        if (!options.shows(kind) || envelope.empty())
            continue;
        // Axes follow the order Speed, Heart rate, Altitude and skip hidden or empty series, so
        // axes[0] is the first series shown.
        SeriesAxis axis{kind, &envelope, nice_scale(envelope.min, envelope.max, tick_count)};
        axis.reversed = kind == ChartSeries::Speed && data.pace;
        if (axis.reversed) {
            // Pace ticks at whole seconds and minutes.
            axis.scale = time_scale(envelope.min * 60.0, envelope.max * 60.0, tick_count);
            axis.scale.low /= 60.0;
            axis.scale.high /= 60.0;
            for (double& tick : axis.scale.ticks)
                tick /= 60.0;
        }
        for (double tick : axis.scale.ticks)
            axis.label_width =
                std::max(axis.label_width, canvas.text_width(tick_text(data, axis, tick)));
        axes.push_back(std::move(axis));
    }

    // The first series' axis stands on the left, the others on the right, one beside the other.
    double left = kMargin + (axes.empty() ? 0 : axes[0].label_width + 6);
    double right = width - kMargin;
    // Each axis after the first takes its label width plus 10 from the right edge. Axis 1 stands
    // at the plot's right edge, and each later axis stands that far beyond the one before.
    for (std::size_t i = 1; i < axes.size(); ++i)
        right -= axes[i].label_width + 10;
    // The plot is never smaller than 1 by 1, even when labels fill the width.
    ChartRect plot{left, top, std::max(1.0, right - left), std::max(1.0, bottom - top)};
    for (std::size_t i = 0; i < axes.size(); ++i)
        axes[i].x = i == 0   ? plot.x
                    : i == 1 ? plot.x + plot.width
                             : axes[i - 1].x + axes[i - 1].label_width + 10;
    double plot_bottom = plot.y + plot.height;

    // X axis: whole steps of time or distance up to the end of the track.
    double x_max = data.x_max > 0 ? data.x_max : 1;
    // Without an x extent the axis runs to 1, so x_at never divides by zero. There is about one
    // tick per 90 pixels of time or 60 of distance, and at least 2.
    AxisScale x_scale = data.x_axis == ChartXAxis::Time
                            ? time_scale(0, x_max, std::max(2, static_cast<int>(plot.width / 90)))
                            : nice_scale(0, x_max, std::max(2, static_cast<int>(plot.width / 60)));
    auto x_at = [&](double x) { return plot.x + plot.width * x / x_max; };
    for (double tick : x_scale.ticks) {
        // Ticks past the end are left out, with a small tolerance so a tick rounded just above
        // x_max still shows.
        if (tick > x_max * 1.0001)
            break;
        double x = x_at(tick);
        canvas.line(x, plot.y, x, plot_bottom, {kGrid, 1, false});
        std::string label =
            data.x_axis == ChartXAxis::Time ? time_tick_text(tick) : format_text("%g", tick);
        canvas.text(x, plot_bottom + 3, label, kText, TextAlign::Center);
    }
    canvas.text(plot.x + plot.width / 2, plot_bottom + line + 5, x_axis_title(data), kText,
                TextAlign::Center);

    // Grid lines follow the first axis's ticks only.
    if (!axes.empty()) {
        for (double tick : axes[0].scale.ticks) {
            double y = series_y(axes[0], plot, tick);
            canvas.line(plot.x, y, plot.x + plot.width, y, {kGrid, 1, false});
        }
    }
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const SeriesAxis& axis = axes[i];
        ChartColor color = series_color(axis.kind);
        canvas.line(axis.x, plot.y, axis.x, plot_bottom, {color, 1, false});
        for (double tick : axis.scale.ticks) {
            double y = series_y(axis, plot, tick);
            std::string label = tick_text(data, axis, tick);
            // Labels sit outside their axis: right-aligned to the left of the first axis,
            // left-aligned to the right of the others. They are raised half a line so they centre
            // on the tick.
            if (i == 0)
                canvas.text(axis.x - 4, y - line / 2, label, color, TextAlign::Right);
            else
                canvas.text(axis.x + 4, y - line / 2, label, color, TextAlign::Left);
        }
    }
    canvas.line(plot.x, plot_bottom, plot.x + plot.width, plot_bottom, {kAxis, 1, false});

    for (double boundary : data.lap_boundaries) {
        double x = x_at(boundary);
        canvas.line(x, plot.y, x, plot_bottom, {kLapBoundary, 1, true});
    }
    // Drawn last to first, so the first series lies on top.
    for (std::size_t i = axes.size(); i-- > 0;)
        draw_envelope(*axes[i].envelope, axes[i], plot, canvas);

    // The lap entry shows a vertical sample drawn with the lap lines' pen; the other entries show
    // a horizontal one.
    for (const LegendEntry& entry : legend) {
        if (entry.vertical) {
            double x = entry.x + kSampleLength / 2;
            canvas.line(x, entry.y, x, entry.y + line, entry.pen);
        } else {
            canvas.line(entry.x, entry.y + line / 2, entry.x + kSampleLength, entry.y + line / 2,
                        entry.pen);
        }
        canvas.text(entry.x + kSampleLength + 4, entry.y, entry.text, kText, TextAlign::Left);
    }
    return plot;
}

}  // namespace kestrun
