#include "export/workout_export.h"

#include <utility>

#include "export/lap_export.h"
#include "ui/string_ids.h"
#include "workout/file_copy.h"
#include "workout/loaded_workout.h"
#include "workout/record_io.h"

namespace kestrun {
namespace {

enum class ExportKind { kUnknown, kCopy, kLapTable, kGpx, kTcx };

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
    if (file_extension(workout_path) != "tkl")
        return kExportNotTrackLog;
    if (kind == ExportKind::kCopy) {
        return copy_file_safely(workout_path, out_path, true) == kCopyOk ? kExportWritten
                                                                         : kExportCannotWrite;
    }

    LoadedWorkout loaded;
    if (load_workout_file(workout_path, options.filters, loaded) != kLoadOk)
        return kExportCannotRead;
    switch (kind) {
        case ExportKind::kLapTable:
            return write_lap_csv(&loaded.workout, out_path) == kLapCsvWritten ? kExportWritten
                                                                              : kExportCannotWrite;
        default:
            return kExportNotSupported;
    }
}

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
        case kExportNoData:
            return kStrNoGpsData;
        default:
            return kStrErrorSavingFile;
    }
}

}  // namespace kestrun
