#pragma once

#include <string>

#include "export/exported_workout.h"

// The workout as a TrainingCenterDatabase v2 document: one Activity whose Sport comes from the
// activity name (tcx_sport), Id = the start in UTC, one Lap per lap of the workout (one Lap for
// the whole workout when it has no laps), each with its time, distance, maximum speed, calories
// and heart rates where the workout has them, Intensity "Active", TriggerMethod "Manual", and a
// Track of the lap's points. A workout without points (a stopwatch session) gets its laps alone,
// so its splits reach other tools. The summary's calories are shared among the laps by their
// durations, so the laps add up to the workout's total.
namespace kestrun {

// kExportWritten; kExportBadArguments without a workout, a track or a path; kExportNoData when
// there is neither a lap nor a point with a valid time, or no start time; kExportCannotWrite.
int write_workout_tcx(const ExportedWorkout& exported, const std::string& path);

}  // namespace kestrun
