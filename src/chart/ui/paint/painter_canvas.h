#pragma once

#include <QFontMetricsF>

#include "chart/chart_canvas.h"

class QPainter;

namespace kestrun {

// Draws a chart with a QPainter: onto the window, or into an image for the PNG export.
class PainterCanvas : public ChartCanvas {
public:
    explicit PainterCanvas(QPainter& painter);

    double text_width(const std::string& text) const override;
    double text_height() const override;
    void fill_rect(double x, double y, double width, double height, ChartColor color) override;
    void line(double x1, double y1, double x2, double y2, const ChartPen& pen) override;
    void polyline(const std::vector<ChartPoint>& points, const ChartPen& pen) override;
    void text(double x, double top, const std::string& text, ChartColor color,
              TextAlign align) override;
    void disc(double x, double y, double radius, ChartColor fill, ChartColor outline) override;

private:
    QPainter& painter_;
    QFontMetricsF metrics_;
};

}  // namespace kestrun
