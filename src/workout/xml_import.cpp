#include "workout/xml_import.h"

#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/file_writers.h"
#include "workout/import_target.h"
#include "workout/library.h"
#include "workout/track_log_file.h"
#include "workout/workout_file.h"
#include "workout/workout_xml.h"

namespace kestrun {
namespace {

ImportResult import_failed() {
    return import_refusal(LibraryOutcome::kFailed, kStrErrorImportingFile,
                          GetText(kStrErrorImportingFile));
}

}  // namespace

ImportResult import_workout_xml(const std::string& path, int32_t time_zone_offset) {
    ImportResult result = import_workout_xml_file(path, time_zone_offset, {});
    if (result.outcome == LibraryOutcome::kDone)
        scan_library();
    return result;
}

ImportResult import_workout_xml_file(const std::string& path, int32_t time_zone_offset,
                                     const ImportCancelled& cancelled) {
    auto stop = [&cancelled] { return cancelled && cancelled(); };
    if (stop())
        return {};
    // Reading a large file is the long step: a cancel stops it within milliseconds.
    ImportedWorkout imported;
    if (read_workout_xml_file(path, time_zone_offset, imported, cancelled) != kXmlImportOk)
        return stop() ? ImportResult{} : import_failed();
    if (stop())
        return {};

    ImportTarget target;
    ImportResult refusal;
    if (!prepare_import_target(start_file_name(summary_start(imported.workout.summary), "tkl"),
                               target, refusal)) {
        return refusal;
    }
    if (write_track_log_v23_to(target.path, imported.workout, imported.track, imported.name, 0) !=
        kWriteOk) {
        return import_failed();
    }
    return import_written(target, cancelled);
}

}  // namespace kestrun
