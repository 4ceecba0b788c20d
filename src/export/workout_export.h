#pragma once

#include <string>

#include "workout/track_filters.h"

// File > Export and `kestrun-cli export`: a track log written out in the format its new name's
// extension asks for.
namespace kestrun {

constexpr int kExportWritten = 0;
constexpr int kExportBadArguments = -1;  // an empty path
constexpr int kExportCannotWrite = -2;   // the target could not be written; an old one stays
constexpr int kExportUnknownKind = -3;   // the target's extension is none of the known ones
constexpr int kExportNotTrackLog = -4;   // only track logs and session summaries are exported
constexpr int kExportCannotRead = -5;    // the track log could not be read
constexpr int kExportNoData = -6;        // nothing to write: no points and no laps
constexpr int kExportOntoItself = -7;    // the target is the workout file itself: nothing written
constexpr int kExportNotRegular = -8;    // the target is a folder, a pipe or a device: refused
constexpr int kExportSessionKind = -9;   // a session summary file becomes ".csv" or ".tcx" only

// What the export takes from the current user: the track filter and the time zone that turns
// the summary's local times into UTC, and the activity the workout is filed under (the TCX
// Sport comes from its name).
struct WorkoutExportOptions {
    TrackFilterSettings filters;
    std::string activity;
};

// Chooses by `out_path`'s extension, compared without regard to case: ".tkl" a copy of the file
// (replacing the target), ".csv" the lap table, ".gpx" GPX 1.1, ".tcx" TrainingCenterDatabase v2.
// A session summary file (".ss") has no track: its lap table (".csv") or its laps as TCX.
int export_workout(const std::string& workout_path, const std::string& out_path,
                   const WorkoutExportOptions& options);

// The status-line text id of a result: "File saved" for kExportWritten, the reason otherwise.
int export_result_text_id(int result);

// True when `path` ends in one of the extensions export_workout writes.
bool is_export_extension(const std::string& path);

}  // namespace kestrun
