#pragma once

#include <string>
#include <vector>

#include "chart/chart_axis.h"
#include "chart/chart_canvas.h"
#include "chart/chart_options.h"
#include "chart/lap_chart.h"
#include "chart/track_chart.h"

// The look of the two charts, drawn onto any canvas: the window, an image and an SVG document
// all show the same picture.
namespace kestrun {

struct ChartRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

namespace chart_colors {
inline constexpr ChartColor kBackground{255, 255, 255};
inline constexpr ChartColor kText{40, 40, 40};
inline constexpr ChartColor kGrid{225, 225, 225};
inline constexpr ChartColor kAxis{150, 150, 150};
inline constexpr ChartColor kBar{110, 150, 205};
inline constexpr ChartColor kFastest{46, 160, 80};
inline constexpr ChartColor kSlowest{220, 95, 55};
inline constexpr ChartColor kAverage{70, 70, 70};
inline constexpr ChartColor kLapBoundary{160, 160, 160};
inline constexpr ChartColor kSpeed{31, 110, 190};
inline constexpr ChartColor kHeartRate{205, 40, 45};
inline constexpr ChartColor kAltitude{120, 95, 40};
}  // namespace chart_colors

ChartColor series_color(ChartSeries kind);

// Where the lap chart puts its plot and bars in a picture of the given size.
struct LapChartLayout {
    double width = 0;
    double height = 0;
    ChartRect plot;
    AxisScale scale;  // seconds
    std::vector<ChartRect> bars;
    double column_width = 0;
};

LapChartLayout layout_lap_chart(const LapChartData& data, double width, double height,
                                const ChartCanvas& metrics);
void draw_lap_chart(const LapChartData& data, const LapChartLayout& layout, ChartCanvas& canvas);
// The lap whose column holds the point (the whole height of the plot counts); -1 for none.
int lap_bar_at(const LapChartLayout& layout, double x, double y);

// The track chart with the series the options show; `data` must have been made with the same
// x axis, pace and smoothing choices. Returns the plot's place (empty without a track), where x
// runs from 0 at its left edge to data.x_max at its right edge.
ChartRect draw_track_chart(const TrackChartData& data, const ChartOptions& options, double width,
                           double height, ChartCanvas& canvas);

// A picture that only says `text`, for a workout without laps or points.
void draw_chart_message(const std::string& text, double width, double height, ChartCanvas& canvas);

}  // namespace kestrun
