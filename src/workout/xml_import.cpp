#include "workout/xml_import.h"

#include <filesystem>
#include <system_error>

#include "platform/text_format.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "ui/string_ids.h"
#include "workout/file_writers.h"
#include "workout/fit_reader.h"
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

ImportResult import_failed(const std::string& reason = {}) {
    std::string text = GetText(kStrErrorImportingFile);
    if (!reason.empty())
        text += "\r\n\r\n" + reason;
    return with_message(LibraryOutcome::kFailed, kStrErrorImportingFile, std::move(text));
}

int read_converted_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out) {
    if (is_fit_file(path))
        return read_fit_file(path, time_zone_offset, out);
    return read_workout_xml_file(path, time_zone_offset, out);
}

}  // namespace

std::string import_reason_text(int result) {
    switch (result) {
        case kXmlImportNoData:
            return GetText(kStrImportNoWorkout);
        case kXmlImportTooManyPoints:
            return format_text(GetText(kStrImportTooManyPoints).c_str(),
                               static_cast<unsigned>(ImportedWorkoutBuilder::kMaxPoints));
        case kFitImportNotFit:
            return GetText(kStrImportNotFit);
        case kFitImportBadCrc:
            return GetText(kStrImportBadCrc);
        case kFitImportTruncated:
            return GetText(kStrImportCutShort);
        case kFitImportDamaged:
            return GetText(kStrImportDamaged);
        case kFitImportNotActivity:
            return GetText(kStrImportNotActivity);
        case kFitImportNoClock:
            return GetText(kStrImportNoClock);
        default:
            return {};
    }
}

ImportResult import_workout_xml(const std::string& path, int32_t time_zone_offset) {
    ImportedWorkout imported;
    if (const int read = read_converted_file(path, time_zone_offset, imported);
        read != kXmlImportOk)
        return import_failed(import_reason_text(read));

    const std::string file_name = start_file_name(summary_start(imported.workout.summary), "tkl");
    const std::string base = library_state().workout_folder();
    const std::string year = file_name.substr(0, 4);
    const std::string month = file_name.substr(4, 2);
    const std::string target = base + "/" + year + "/" + month + "/" + file_name;

    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
        ImportResult exists = with_message(LibraryOutcome::kRefused, kStrFileExistError,
                                           GetText(kStrFileExistError) + "\r\n\r\n" + file_name);
        exists.library_path = target;
        return exists;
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
    result.library_path = target;
    return result;
}

}  // namespace kestrun
