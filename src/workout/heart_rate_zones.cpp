/*
 * Maps heart rates to five zones that step by ten percent from half the maximum. zone_ranges gives
 * each zone's bpm bounds and heart_rate_zone picks the zone of one rate. heart_rate_zone_times
 * walks a track and credits the time from each point to the next to that point's zone.
 */
#include "workout/heart_rate_zones.h"

#include "workout/local_time.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

// The least rate at or above `percent` of the maximum, in whole beats.
int least_rate(int percent, int max_heart_rate) {
    // This is the ceiling of percent x max / 100: with a maximum of 190, 50 % gives (9500 + 99) /
    // 100 = 95.
    return (percent * max_heart_rate + 99) / 100;
}

}  // namespace

std::array<ZoneRange, kZoneCount> zone_ranges(int max_heart_rate) {
    std::array<ZoneRange, kZoneCount> ranges{};
    for (int z = 0; z < kZoneCount; ++z) {
        ranges[z].low = least_rate(50 + 10 * z, max_heart_rate);
        ranges[z].high =
            z + 1 < kZoneCount ? least_rate(60 + 10 * z, max_heart_rate) - 1 : max_heart_rate;
    }
    return ranges;
}

int heart_rate_zone(int bpm, int max_heart_rate) {
    if (!is_valid_heart_rate(bpm) || max_heart_rate <= 0)
        return -1;
    // Integer percent bounds: bpm / max >= p / 100  <=>  100 bpm >= p max.
    for (int z = kZoneCount - 1; z >= 0; --z) {
        // Searching from the top returns the highest bound the rate reaches: 150 of 190 fails
        // 15000 >= 15200, passes 15000 >= 13300, and lands in zone 2.
        if (100 * bpm >= (50 + 10 * z) * max_heart_rate)
            return z;
    }
    return -1;
}

ZoneTimes heart_rate_zone_times(const TrackLog& track, int max_heart_rate) {
    ZoneTimes times;
    const std::vector<TrackPoint>& points = track.points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int bpm = points[i].heart_rate();
        if (!is_valid_heart_rate(bpm))
            continue;
        times.has_heart_rate = true;
        // The last point, and any point without a valid time on either side, still marks that a
        // reading exists but adds no time.
        if (i + 1 == points.size() || !has_valid_datetime(points[i]) ||
            !has_valid_datetime(points[i + 1]))
            continue;
        const int64_t step = seconds_since_2000(point_datetime(points[i + 1])) -
                             seconds_since_2000(point_datetime(points[i]));
        if (step <= 0 || step > kLongestZoneStep)
            continue;
        // Time below the first zone still counts here, so the shares are taken over all measured
        // time.
        times.measured_seconds += static_cast<uint32_t>(step);
        int zone = heart_rate_zone(bpm, max_heart_rate);
        if (zone >= 0)
            times.seconds[static_cast<std::size_t>(zone)] += static_cast<uint32_t>(step);
    }
    return times;
}

}  // namespace kestrun
