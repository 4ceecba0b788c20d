#pragma once

#include <cstdint>
#include <vector>

#include "workout/workout.h"

// Small workouts and tracks for the chart tests.
namespace kestrun::testing {

// A lap ending at `hundredths` after the start (hundredths stored as BCD, as the records do).
inline LapRecord lap_ending_at(uint32_t hundredths) {
    uint32_t seconds = hundredths / 100;
    uint32_t cs = hundredths % 100;
    LapRecord lap;
    lap.set_split(static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                  static_cast<uint8_t>(seconds % 60),
                  static_cast<uint8_t>((cs / 10) << 4 | cs % 10));
    return lap;
}

// A workout whose laps last the given hundredths each.
inline Workout workout_of_laps(const std::vector<uint32_t>& durations) {
    Workout workout;
    uint32_t split = 0;
    for (uint32_t d : durations) {
        split += d;
        workout.add_lap(lap_ending_at(split));
    }
    workout.summary.bytes[2] = static_cast<uint8_t>(durations.size());
    return workout;
}

// A positioned point `second` seconds after 2011-02-07 08:00:00 UTC.
inline TrackPoint track_point_at(int second, uint16_t speed, uint8_t heart_rate, int16_t altitude,
                                 uint16_t step_distance) {
    TrackPoint p;
    p.set_satellites(6);
    p.set_datetime(11, 2, 7, static_cast<uint8_t>(8 + second / 3600),
                   static_cast<uint8_t>(second / 60 % 60), static_cast<uint8_t>(second % 60));
    p.set_longitude(100000000);
    p.set_latitude(500000000);
    p.set_speed(speed);
    p.set_heart_rate(heart_rate);
    p.set_altitude(altitude);
    p.set_step_distance(step_distance);
    return p;
}

}  // namespace kestrun::testing
