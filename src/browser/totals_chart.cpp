/*
 * Draws a bar chart of per-period totals. set_totals keeps a copy of the periods and a flag that
 * picks distance or seconds, then asks for a repaint. paintEvent takes the chosen numbers from
 * values() and scales every bar against the largest one. The period text is drawn under the first
 * bar and then under every label_every-th bar after it.
 */
#include "browser/totals_chart.h"

#include <QPainter>
#include <algorithm>

namespace kestrun {

TotalsChart::TotalsChart(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(120);
}

void TotalsChart::set_totals(const std::vector<PeriodTotal>& periods, bool by_distance) {
    periods_ = periods;
    by_distance_ = by_distance;
    update();
}

std::vector<uint64_t> TotalsChart::values() const {
    std::vector<uint64_t> out;
    out.reserve(periods_.size());
    for (const PeriodTotal& p : periods_)
        out.push_back(by_distance_ ? p.distance : p.seconds);
    return out;
}

void TotalsChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const std::vector<uint64_t> bars = values();
    if (bars.empty())
        return;
    // The top is at least 1, so totals that are all zero draw zero-height bars instead of dividing
    // by zero.
    const uint64_t top = std::max<uint64_t>(1, *std::max_element(bars.begin(), bars.end()));
    const int label_height = fontMetrics().height() + 4;
    const double slot = static_cast<double>(width()) / static_cast<double>(bars.size());
    const int chart_height = std::max(1, height() - label_height - 4);
    // A label every so many bars, so that the labels never overlap.
    const int label_width = fontMetrics().horizontalAdvance(QStringLiteral("0000-W00")) + 6;
    // With 20 px slots and a 70 px label, 70 / 20 = 3.5 truncates to 3, plus 1 gives a label every
    // 4th bar.
    const std::size_t label_every =
        std::max<std::size_t>(1, static_cast<std::size_t>(label_width / std::max(1.0, slot)) + 1);
    const QColor bar = palette().highlight().color();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double left = slot * static_cast<double>(i);
        // With a chart height of 100, a value of 30 and a top of 60, the bar is 50 px high.
        const int h = static_cast<int>(static_cast<double>(chart_height) *
                                       static_cast<double>(bars[i]) / static_cast<double>(top));
        // Each bar takes the middle 70% of its slot, starting 15% in and at least 1 px wide, and
        // rises from the bottom of the chart area under the 4 px top margin.
        QRectF r(left + slot * 0.15, 4 + chart_height - h, std::max(1.0, slot * 0.7), h);
        painter.fillRect(r, bar);
        if (i % label_every == 0) {
            painter.setPen(palette().text().color());
            painter.drawText(QRectF(left, height() - label_height, label_width, label_height),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromStdString(periods_[i].period));
        }
    }
}

}  // namespace kestrun
