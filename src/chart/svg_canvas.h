#pragma once

#include <functional>
#include <string>

#include "chart/chart_canvas.h"

// A canvas that writes an SVG document. Text widths come from the caller (the window's font
// metrics), or are estimated from the font size.
namespace kestrun {

class SvgCanvas : public ChartCanvas {
public:
    using TextMeasure = std::function<double(const std::string&)>;

    SvgCanvas(double width, double height, double font_size, TextMeasure measure = {});

    double text_width(const std::string& text) const override;
    double text_height() const override;
    void fill_rect(double x, double y, double width, double height, ChartColor color) override;
    void line(double x1, double y1, double x2, double y2, const ChartPen& pen) override;
    void polyline(const std::vector<ChartPoint>& points, const ChartPen& pen) override;
    void text(double x, double top, const std::string& text, ChartColor color,
              TextAlign align) override;
    void disc(double x, double y, double radius, ChartColor fill, ChartColor outline) override;

    // The whole document.
    std::string document() const;

private:
    double width_;
    double height_;
    double font_size_;
    TextMeasure measure_;
    std::string body_;
};

// `text` with the characters that XML reserves written as entities.
std::string xml_escaped(const std::string& text);

}  // namespace kestrun
