/*
 * Picks an export from the target's extension, refuses a target that is the source itself or is
 * not a regular file, then branches on the source's extension. A session summary goes to
 * export_session_file. A track log is either copied as it is, or read, cleaned as the browser
 * cleans it and passed to the lap table, GPX or TCX writer. Each path returns one of the kExport
 * codes, which export_result_text_id maps to status text.
 */
#include "export/workout_export.h"

#include <utility>

#include "export/gpx_writer.h"
#include "export/lap_export.h"
#include "export/tcx_writer.h"
#include "platform/regular_file.h"
#include "ui/string_ids.h"
#include "workout/file_copy.h"
#include "workout/record_io.h"
#include "workout/session_file.h"
#include "workout/track_log_file.h"

namespace kestrun {
namespace {

enum class ExportKind { kUnknown, kCopy, kLapTable, kGpx, kTcx };

// Any other extension, none included, is kUnknown and is refused by export_workout.
ExportKind export_kind(const std::string& path) {
    const std::string ext = file_extension(path);
    if (ext == "tkl")
        return ExportKind::kCopy;
    if (ext == "csv")
        return ExportKind::kLapTable;
    if (ext == "gpx")
        return ExportKind::kGpx;
    if (ext == "tcx")
        return ExportKind::kTcx;
    return ExportKind::kUnknown;
}

// A session summary file has laps but no track: its lap table, or TCX laps without points.
int export_session_file(const std::string& workout_path, const std::string& out_path,
                        ExportKind kind, const WorkoutExportOptions& options) {
    // A session file has no track to copy or to write as GPX, so only the lap table and TCX are
    // allowed.
    if (kind != ExportKind::kLapTable && kind != ExportKind::kTcx)
        return kExportSessionKind;
    Workout workout;
    std::string name;
    if (read_session_file(workout_path, &workout, &name) != 0)
        return kExportCannotRead;
    if (kind == ExportKind::kLapTable) {
        return write_lap_csv(&workout, out_path) == kLapCsvWritten ? kExportWritten
                                                                   : kExportCannotWrite;
    }
    // An empty track makes the TCX writer emit the laps without points; a session without laps
    // then yields kExportNoData.
    const TrackLog no_track;
    ExportedWorkout exported;
    exported.workout = &workout;
    exported.track = &no_track;
    // An empty stored name falls back to the name proposed from the workout's path.
    exported.name = name.empty() ? export_proposed_name(workout_path) : name;
    exported.activity = options.activity;
    exported.time_zone_offset = options.filters.time_zone_offset;
    return write_workout_tcx(exported, out_path);
}

}  // namespace

bool is_export_extension(const std::string& path) {
    return export_kind(path) != ExportKind::kUnknown;
}

int export_workout(const std::string& workout_path, const std::string& out_path,
                   const WorkoutExportOptions& options) {
    if (workout_path.empty() || out_path.empty())
        return kExportBadArguments;
    const ExportKind kind = export_kind(out_path);
    if (kind == ExportKind::kUnknown)
        return kExportUnknownKind;
    // A lap table or a track written over its own source would destroy the workout.
    if (is_same_file(workout_path, out_path))
        return kExportOntoItself;
    std::string resolved;
    // Only a target that is not regular is refused here; the writer's own open handles the other
    // outcomes.
    if (resolve_write_target(out_path, resolved) == WriteTarget::kNotRegular)
        return kExportNotRegular;
    // Session files are recognised before the track log test, so they never reach the copy path.
    if (file_extension(workout_path) == "ss")
        return export_session_file(workout_path, out_path, kind, options);
    if (file_extension(workout_path) != "tkl")
        return kExportNotTrackLog;
    // The copy is made without parsing the track log.
    if (kind == ExportKind::kCopy) {
        return copy_file_safely(workout_path, out_path, true) == kCopyOk ? kExportWritten
                                                                         : kExportCannotWrite;
    }

    TrackLog raw;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    if (read_track_log(workout_path, &raw, &workout, &shift, &name) != kReadOk)
        return kExportCannotRead;
    // The browser's cleaned track, made in place: a long track is held once, not four times. It
    // also puts a time-shifted file's corrected start into the summary, as the browser shows it.
    const TrackLog track = prepare_display_track(std::move(raw), workout, shift, options.filters);
    // Written after the cleaning step, so the lap table sees the summary as the cleaning left it.
    if (kind == ExportKind::kLapTable) {
        return write_lap_csv(&workout, out_path) == kLapCsvWritten ? kExportWritten
                                                                   : kExportCannotWrite;
    }
    ExportedWorkout exported;
    exported.workout = &workout;
    exported.track = &track;
    exported.name = name.empty() ? export_proposed_name(workout_path) : name;
    exported.activity = options.activity;
    exported.time_zone_offset = options.filters.time_zone_offset;
    // Only GPX and TCX reach this point, since the copy and the lap table have already returned.
    return kind == ExportKind::kGpx ? write_workout_gpx(exported, out_path)
                                    : write_workout_tcx(exported, out_path);
}

// Bad arguments, a failed write and any code not listed share the generic saving error.
int export_result_text_id(int result) {
    switch (result) {
        case kExportWritten:
            return kStrFileSaved;
        case kExportUnknownKind:
            return kStrExportUnknownKind;
        case kExportNotTrackLog:
            return kStrExportNotTrackLog;
        case kExportCannotRead:
            return kStrExportCannotRead;
        case kExportOntoItself:
            return kStrOutputIsInput;
        case kExportNotRegular:
            return kStrTargetNotRegular;
        case kExportNoData:
            return kStrNoGpsData;
        case kExportSessionKind:
            return kStrExportSessionKind;
        default:
            return kStrErrorSavingFile;
    }
}

}  // namespace kestrun
