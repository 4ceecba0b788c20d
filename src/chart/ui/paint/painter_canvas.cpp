/*
 * Carries out the chart canvas's drawing calls on a QPainter, turning chart colours and pens into
 * Qt ones. Text is measured with font metrics copied from the painter's font when the canvas is
 * made, so the font must be set on the painter before the canvas is built, as render_map_image
 * does.
 */
#include "chart/ui/paint/painter_canvas.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace kestrun {
namespace {

QColor to_qcolor(ChartColor color) {
    return QColor(color.red, color.green, color.blue);
}

QPen to_qpen(const ChartPen& pen) {
    QPen q(to_qcolor(pen.color), pen.width);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::RoundJoin);
    if (pen.dashed)
        q.setDashPattern({4.0 / pen.width, 3.0 / pen.width});
    return q;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter), metrics_(painter.font()) {}

double PainterCanvas::text_width(const std::string& text) const {
    return metrics_.horizontalAdvance(QString::fromStdString(text));
}

double PainterCanvas::text_height() const {
    return metrics_.height();
}

void PainterCanvas::fill_rect(double x, double y, double width, double height, ChartColor color) {
    painter_.fillRect(QRectF(x, y, width, height), to_qcolor(color));
}

void PainterCanvas::line(double x1, double y1, double x2, double y2, const ChartPen& pen) {
    painter_.setPen(to_qpen(pen));
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterCanvas::polyline(const std::vector<ChartPoint>& points, const ChartPen& pen) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const ChartPoint& p : points)
        polygon.append(QPointF(p.x, p.y));
    painter_.setPen(to_qpen(pen));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPolyline(polygon);
}

void PainterCanvas::text(double x, double top, const std::string& text, ChartColor color,
                         TextAlign align) {
    QString q = QString::fromStdString(text);
    // The box is two pixels wider than the text's advance and the text is centred in it; for Right
    // alignment at x 100 with an advance of 50, the box spans 48 to 100 and the text 49 to 99.
    double width = metrics_.horizontalAdvance(q) + 2;
    double left = align == TextAlign::Left     ? x
                  : align == TextAlign::Center ? x - width / 2
                                               : x - width;
    painter_.setPen(to_qcolor(color));
    painter_.drawText(QRectF(left, top, width, metrics_.height()),
                      Qt::AlignVCenter | Qt::AlignHCenter, q);
}

void PainterCanvas::disc(double x, double y, double radius, ChartColor fill, ChartColor outline) {
    painter_.setPen(QPen(to_qcolor(outline), 1.0));
    painter_.setBrush(to_qcolor(fill));
    painter_.drawEllipse(QPointF(x, y), radius, radius);
    // Leaves the painter without a brush, as polyline also does, so a later shape is not filled
    // with this disc's colour.
    painter_.setBrush(Qt::NoBrush);
}

}  // namespace kestrun
