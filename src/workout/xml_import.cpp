#include "workout/xml_import.h"

#include <filesystem>
#include <system_error>

#include "settings/language.h"
#include "settings/library_state.h"
#include "ui/string_ids.h"
#include "workout/file_writers.h"
#include "workout/library.h"
#include "workout/track_log_file.h"
#include "workout/workout_file.h"
#include "workout/workout_xml.h"

namespace kestrun {
namespace {

ImportResult with_message(LibraryOutcome outcome, int id, std::string text) {
    ImportResult result;
    result.outcome = outcome;
    result.message = UserMessage{id, std::move(text), false};
    return result;
}

ImportResult import_failed() {
    return with_message(LibraryOutcome::kFailed, kStrErrorImportingFile,
                        GetText(kStrErrorImportingFile));
}

}  // namespace

ImportResult import_workout_xml(const std::string& path, int32_t time_zone_offset) {
    ImportedWorkout imported;
    if (read_workout_xml_file(path, time_zone_offset, imported) != kXmlImportOk)
        return import_failed();

    const std::string file_name = start_file_name(summary_start(imported.workout.summary), "tkl");
    const std::string base = library_state().workout_folder();
    const std::string year = file_name.substr(0, 4);
    const std::string month = file_name.substr(4, 2);
    const std::string target = base + "/" + year + "/" + month + "/" + file_name;

    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
        return with_message(LibraryOutcome::kRefused, kStrFileExistError,
                            GetText(kStrFileExistError) + "\r\n\r\n" + file_name);
    }
    if (!ensure_subfolder(base, year) || !ensure_subfolder(base + "/" + year, month))
        return {};
    if (write_track_log_v23_to(target, imported.workout, imported.track, imported.name, 0) !=
        kWriteOk) {
        return import_failed();
    }
    scan_library();
    ImportResult result =
        with_message(LibraryOutcome::kDone, kStrImportFileDone, GetText(kStrImportFileDone));
    result.file_name = file_name;
    return result;
}

}  // namespace kestrun
