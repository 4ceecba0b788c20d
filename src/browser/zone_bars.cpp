/*
 * Draws one bar per heart-rate zone. set_track reads the maximum heart rate, works out each zone's
 * time from the track and rebuilds the screen-reader text. paintEvent then scales each zone's bar
 * against the longest zone time. refresh_language renews the accessible name and description,
 * because the zone captions come from the current language.
 */
#include "browser/zone_bars.h"

#include <QPainter>
#include <algorithm>

#include "settings/language.h"
#include "settings/settings_keys.h"
#include "ui/string_ids.h"
#include "workout/training_totals.h"

namespace kestrun {
namespace {

QString zone_name(int zone) {
    // The language text holds a %d, which takes the one-based zone number.
    return QString::fromStdString(GetText(kStrOverviewZone)).replace("%d", QString::number(zone));
}

// Colours from calm to hard.
const QColor kZoneColours[kZoneCount] = {QColor(140, 170, 200), QColor(110, 180, 110),
                                         QColor(230, 190, 60), QColor(230, 130, 50),
                                         QColor(210, 60, 50)};

}  // namespace

ZoneBars::ZoneBars(QWidget* parent) : QWidget(parent) {
    setObjectName("heartRateZones");
    refresh_language();
}

void ZoneBars::set_track(const TrackLog* track) {
    // The setting is read on every call, so a changed maximum applies from the next track on.
    max_heart_rate_ = read_max_heart_rate();
    times_ = track ? heart_rate_zone_times(*track, max_heart_rate_) : ZoneTimes{};
    describe();
    update();
}

void ZoneBars::refresh_language() {
    setAccessibleName(QString::fromStdString(GetText(kStrOverviewZones)));
    describe();
}

void ZoneBars::describe() {
    // The bars' figures as text, for screen readers.
    QStringList lines;
    auto ranges = zone_ranges(max_heart_rate_);
    for (int z = 0; z < kZoneCount; ++z) {
        lines << QString("%1: %2-%3, %4")
                     .arg(zone_name(z + 1))
                     .arg(ranges[z].low)
                     .arg(ranges[z].high)
                     .arg(QString::fromStdString(total_time_text(times_.seconds[z])));
    }
    setAccessibleDescription(lines.join("; "));
}

QSize ZoneBars::sizeHint() const {
    return {240, (fontMetrics().height() + 4) * kZoneCount};
}

void ZoneBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The longest time is at least 1, so the division below cannot divide by zero.
    const uint32_t longest =
        std::max<uint32_t>(1, *std::max_element(times_.seconds.begin(), times_.seconds.end()));
    const int row = std::max(1, height() / kZoneCount);
    // The caption column is as wide as a sample caption with zone 5 and three-digit ranges, so
    // every row's bar starts at the same x.
    const int label = fontMetrics().horizontalAdvance(zone_name(5) + "  000-000  00:00:00  ");
    const int bar_room = std::max(1, width() - label);
    auto ranges = zone_ranges(max_heart_rate_);
    for (int z = 0; z < kZoneCount; ++z) {
        const int top = z * row;
        const QString caption =
            QString("%1  %2-%3  %4")
                .arg(zone_name(z + 1))
                .arg(ranges[z].low)
                .arg(ranges[z].high)
                .arg(QString::fromStdString(total_time_text(times_.seconds[z])));
        painter.setPen(palette().text().color());
        painter.drawText(QRect(0, top, label, row), Qt::AlignLeft | Qt::AlignVCenter, caption);
        // Bars are proportional to the longest zone: with 400 px of room, 600 s against a longest
        // of 1200 s gives 200 px. fillRect keeps at least 1 px, so an empty zone still shows.
        const int w = static_cast<int>(static_cast<double>(bar_room) * times_.seconds[z] / longest);
        painter.fillRect(QRect(label, top + 2, std::max(w, 1), row - 4), kZoneColours[z]);
    }
}

}  // namespace kestrun
