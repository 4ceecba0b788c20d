#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the charts draw on: the window's painter, an image, or an SVG document. Coordinates are
// pixels from the top left corner.
namespace kestrun {

struct ChartColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const ChartColor&) const = default;
};

struct ChartPen {
    ChartColor color;
    double width = 1.0;
    bool dashed = false;
};

struct ChartPoint {
    double x = 0;
    double y = 0;
};

enum class TextAlign { Left, Center, Right };

class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;

    virtual double text_width(const std::string& text) const = 0;
    // The height of one line of text.
    virtual double text_height() const = 0;

    virtual void fill_rect(double x, double y, double width, double height, ChartColor color) = 0;
    virtual void line(double x1, double y1, double x2, double y2, const ChartPen& pen) = 0;
    virtual void polyline(const std::vector<ChartPoint>& points, const ChartPen& pen) = 0;
    // A line of text whose box starts at `top`, placed left of, around or right of `x`.
    virtual void text(double x, double top, const std::string& text, ChartColor color,
                      TextAlign align) = 0;
    // A filled circle with a one-pixel outline (the map's marks); a square where the canvas
    // has no circles.
    virtual void disc(double x, double y, double radius, ChartColor fill, ChartColor outline) {
        fill_rect(x - radius, y - radius, 2 * radius, 2 * radius, outline);
        fill_rect(x - radius + 1, y - radius + 1, 2 * radius - 2, 2 * radius - 2, fill);
    }
};

}  // namespace kestrun
