#pragma once

#include <string>

#include "export/exported_workout.h"

// The workout as a GPX 1.1 document: one track named after the workout, its positioned points
// with elevation, UTC time and heart rate (Garmin's TrackPointExtension v1, the form other tools
// read). When the laps divide the track, each lap is a track segment of its own (an empty one
// when no point fell in the lap), else the track has one segment.
namespace kestrun {

// kExportWritten; kExportBadArguments without a workout, a track or a path; kExportNoData when
// no point has both a position and a valid time; kExportCannotWrite.
int write_workout_gpx(const ExportedWorkout& exported, const std::string& path);

}  // namespace kestrun
