#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workout/imported_workout.h"

// Reading a FIT activity into a workout: every record with a position becomes a track point
// with its time, place, height and heart rate; each lap message a lap, with the time the watch
// timed for it; the summary's start and totals come from the sessions. A file of several
// sessions (multisport) becomes one workout: its legs follow one another as laps. Only the
// activity files of a chain are read; settings, courses and the like beside them are passed over.
namespace kestrun {

constexpr int kFitImportNotFit = -5;
constexpr int kFitImportBadCrc = -6;
constexpr int kFitImportTruncated = -7;
constexpr int kFitImportDamaged = -8;
constexpr int kFitImportNotActivity = -9;
// Device-relative times and no full time stamp to place them by.
constexpr int kFitImportNoClock = -10;

// kXmlImportOk, kXmlImportCannotOpen, kXmlImportNoData, kXmlImportTooManyPoints or one of the
// codes above. `time_zone_offset` makes the summary's local start, and places a device's
// relative times when the file gives only a local time stamp beside them.
int read_fit(std::string_view bytes, int32_t time_zone_offset, ImportedWorkout& out);
int read_fit_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out);

// True for a name ending in ".fit" (any case).
bool is_fit_file(const std::string& path);

}  // namespace kestrun
