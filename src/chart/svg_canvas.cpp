/*
 * Records drawing calls as SVG elements appended to one text body, with coordinates to two
 * decimals and colours in hex. document() wraps that body in an SVG root of the canvas size. Text
 * is escaped for XML. Its width comes from the supplied callback or, without one, from a character
 * count.
 */
#include "chart/svg_canvas.h"

#include "platform/text_format.h"

namespace kestrun {
namespace {

std::string color_text(ChartColor color) {
    return format_text("#%02x%02x%02x", color.red, color.green, color.blue);
}

std::string stroke_attributes(const ChartPen& pen) {
    std::string text = format_text(R"( fill="none" stroke="%s" stroke-width="%.2f")",
                                   color_text(pen.color).c_str(), pen.width);
    // Dashed pens draw 4-unit dashes with 3-unit gaps.
    if (pen.dashed)
        text += R"( stroke-dasharray="4 3")";
    return text;
}

}  // namespace

// Replaces the four characters with their entity forms and copies every other byte, UTF-8
// included, as it is.
std::string xml_escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

SvgCanvas::SvgCanvas(double width, double height, double font_size, TextMeasure measure)
    : width_(width), height_(height), font_size_(font_size), measure_(std::move(measure)) {}

double SvgCanvas::text_width(const std::string& text) const {
    if (measure_)
        return measure_(text);
    std::size_t characters = 0;
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so "é" counts as one character. Each
    // character is 0.55 font sizes wide: at font size 10, "km/h" is 22 units.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++characters;
    return static_cast<double>(characters) * font_size_ * 0.55;
}

double SvgCanvas::text_height() const {
    // A line is 1.3 font sizes tall, which is 13 units at font size 10.
    return font_size_ * 1.3;
}

void SvgCanvas::fill_rect(double x, double y, double width, double height, ChartColor color) {
    body_ += format_text(R"(<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" fill="%s"/>)", x, y,
                         width, height, color_text(color).c_str());
    body_ += '\n';
}

void SvgCanvas::line(double x1, double y1, double x2, double y2, const ChartPen& pen) {
    body_ += format_text(R"(<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f")", x1, y1, x2, y2);
    body_ += stroke_attributes(pen) + "/>\n";
}

void SvgCanvas::polyline(const std::vector<ChartPoint>& points, const ChartPen& pen) {
    body_ += R"(<polyline points=")";
    // The points are written as x,y pairs separated by spaces, with no space before the first.
    for (std::size_t i = 0; i < points.size(); ++i)
        body_ += format_text(i ? " %.2f,%.2f" : "%.2f,%.2f", points[i].x, points[i].y);
    body_ += '"' + stroke_attributes(pen) + R"( stroke-linejoin="round"/>)" + "\n";
}

void SvgCanvas::text(double x, double top, const std::string& text, ChartColor color,
                     TextAlign align) {
    // Left and Center become start and middle, and any other alignment becomes end. At font size
    // 10 the baseline lands 13 × 0.78, about 10.1 units, below the top.
    const char* anchor = align == TextAlign::Left     ? "start"
                         : align == TextAlign::Center ? "middle"
                                                      : "end";
    // The baseline sits about four fifths of a line below the top of the box.
    body_ += format_text(R"(<text x="%.2f" y="%.2f" text-anchor="%s" fill="%s">)", x,
                         top + text_height() * 0.78, anchor, color_text(color).c_str());
    body_ += xml_escaped(text) + "</text>\n";
}

void SvgCanvas::disc(double x, double y, double radius, ChartColor fill, ChartColor outline) {
    body_ += format_text(R"(<circle cx="%.2f" cy="%.2f" r="%.2f" fill="%s" stroke="%s"/>)", x, y,
                         radius, color_text(fill).c_str(), color_text(outline).c_str());
    body_ += '\n';
}

std::string SvgCanvas::document() const {
    std::string head = format_text(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
        "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"%.1f\">\n",
        width_, height_, width_, height_, font_size_);
    // Width, height and viewBox share the canvas size, so one drawing unit is one pixel; the body
    // keeps the call order, which is also the paint order.
    return head + body_ + "</svg>\n";
}

}  // namespace kestrun
