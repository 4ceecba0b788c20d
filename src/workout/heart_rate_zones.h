#pragma once

#include <array>
#include <cstdint>

#include "workout/workout.h"

// The five heart-rate zones of a workout: 50-60, 60-70, 70-80, 80-90 and 90-100 % of the user's
// maximum heart rate, and the time the track spent in each.
namespace kestrun {

constexpr int kZoneCount = 5;
constexpr int kDefaultMaxHeartRate = 190;
// A point's time counts up to the next point; a longer gap is a pause and counts for none.
constexpr int64_t kLongestZoneStep = 10;

struct ZoneRange {
    int low = 0;   // the least bpm in the zone
    int high = 0;  // the greatest bpm in the zone (the maximum itself for the last)
};

// Zone z (0..4) holds the rates from (50 + 10 z) % of the maximum up to below the next zone;
// rates above the maximum count for the last zone.
std::array<ZoneRange, kZoneCount> zone_ranges(int max_heart_rate);
// The zone of a rate, or -1 below the first zone or without a valid reading.
int heart_rate_zone(int bpm, int max_heart_rate);

struct ZoneTimes {
    std::array<uint32_t, kZoneCount> seconds{};
    // The time of every point with a valid heart rate, in a zone or not: the base of the shares.
    uint32_t measured_seconds = 0;
    bool has_heart_rate = false;  // some point holds a valid reading
};

ZoneTimes heart_rate_zone_times(const TrackLog& track, int max_heart_rate);

}  // namespace kestrun
