#pragma once

#include <QWidget>

#include "workout/heart_rate_zones.h"

namespace kestrun {

// The heart-rate zones of the loaded workout on the workout page: a small bar per zone with its
// range and time. The page shows them only for a workout with heart rate (has_heart_rate()).
class ZoneBars : public QWidget {
    Q_OBJECT

public:
    explicit ZoneBars(QWidget* parent = nullptr);

    // The track stays owned by the caller; null clears the bars. The maximum heart rate comes
    // from the user's "MaxHeartRate" setting.
    void set_track(const TrackLog* track);
    void refresh_language();

    const ZoneTimes& times() const { return times_; }
    bool has_heart_rate() const { return times_.has_heart_rate; }
    int max_heart_rate() const { return max_heart_rate_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    void describe();

    ZoneTimes times_;
    int max_heart_rate_ = kDefaultMaxHeartRate;
};

}  // namespace kestrun
