#pragma once

#include <string>

#include "export/exported_workout.h"
#include "workout/workout.h"

// The small workouts of the GPX and TCX tests.
namespace kestrun::gpx_testing {

// Three points a second apart from 2011-02-07 07:25:50 UTC (the summary's local start 08:25:50
// at an offset of +1 hour), two laps ending at 1.50 s and 3.00 s; the third point has no heart
// rate and a longitude just west of Greenwich.
Workout three_point_workout();
TrackLog three_point_track();
constexpr int32_t kOffset = 3600;

// A stopwatch session: two laps, no points.
Workout stopwatch_workout();

// Writes a Track Log v2.3U of the workout and track to `path` named "Track & field <1>".
void write_workout_file(const std::string& path, const Workout& workout, const TrackLog& track);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

}  // namespace kestrun::gpx_testing
