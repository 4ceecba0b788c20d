#pragma once

#include <algorithm>
#include <cstdint>

#include "workout/stored_datetime.h"
#include "workout/track_point.h"
#include "workout/value_rules.h"

namespace kestrun {

// Elapsed seconds of the points of a track. Points of one day share the day's conversion, which
// is most of the work; a point without a valid date-time keeps the time of the point before it,
// and the time never runs backwards on the axis.
class ElapsedClock {
public:
    double elapsed(const TrackPoint& point) {
        if (point.year() != year_ || point.month() != month_ || point.day() != day_) {
            year_ = point.year();
            month_ = point.month();
            day_ = point.day();
            day_valid_ = is_valid_datetime(year_, month_, day_, 0, 0, 0);
            if (day_valid_)
                day_start_ = seconds_since_2000({year_, month_, day_, 0, 0, 0});
        }
        if (day_valid_ && point.hour() <= 23 && point.minute() <= 60 && point.second() <= 60) {
            int64_t seconds =
                day_start_ + point.hour() * 3600 + point.minute() * 60 + point.second();
            if (!started_) {
                start_ = seconds;
                started_ = true;
            }
            elapsed_ = std::max(elapsed_, static_cast<double>(seconds - start_));
        }
        return elapsed_;
    }

private:
    // Month 0 is never a valid date, so the first point always converts.
    uint8_t year_ = 0;
    uint8_t month_ = 0;
    uint8_t day_ = 0;
    bool day_valid_ = false;
    int64_t day_start_ = 0;
    bool started_ = false;
    int64_t start_ = 0;
    double elapsed_ = 0;
};

}  // namespace kestrun
