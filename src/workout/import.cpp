#include "workout/import.h"

#include <filesystem>

#include "platform/text_encoding.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/file_copy.h"
#include "workout/fit_reader.h"
#include "workout/formatting.h"
#include "workout/import_target.h"
#include "workout/library.h"
#include "workout/record_io.h"
#include "workout/track_log_file.h"
#include "workout/workout_file.h"
#include "workout/xml_import.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

// True when the name starts with `count` ASCII digits. A name is taken by characters, and a
// date part of digits only never makes a folder name with a broken character or a line break.
bool starts_with_digits(std::string_view name, std::size_t count) {
    if (name.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

ImportResult invalid_name() {
    return import_refusal(LibraryOutcome::kRefused, kStrInvalidFilename,
                          GetText(kStrInvalidFilename));
}

// The start-time name of a track log, or empty when the file cannot be read or names nothing.
std::string track_log_name(const std::string& path, int32_t time_zone_offset) {
    int kind = 0;
    int version = 0;
    if (detect_workout_file(path, kind, version) != 0)
        return {};
    TrackLog track;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    if (read_track_log(path, &track, &workout, &shift, &name) != kReadOk)
        return {};
    if (version_has_summary(kind, version)) {
        return start_file_name(effective_start_time(workout.summary, shift), "tkl");
    }
    // A track without a summary has no start time: it is named after its first point, as the
    // track-only writer names it.
    if (track.empty())
        return {};
    const TrackPoint& first = track.at(0);
    std::string stamp = point_local_stamp(first, time_zone_offset);
    if (!stamp.empty())
        return stamp + ".tkl";
    return start_file_name(StoredDateTime{first.year(), first.month(), first.day(), first.hour(),
                                          first.minute(), first.second()},
                           "tkl");
}

}  // namespace

bool is_converted_workout_file(const std::string& path) {
    const std::string ext = file_extension(path);
    return ext == "gpx" || ext == "tcx" || ext == "fit";
}

ImportResult import_workout(const std::string& path, int32_t time_zone_offset) {
    ImportResult result = import_workout_file(path, time_zone_offset, {});
    if (result.outcome == LibraryOutcome::kDone)
        scan_library();
    return result;
}

ImportResult import_workout_file(const std::string& path, int32_t time_zone_offset,
                                 const ImportCancelled& cancelled) {
    auto stop = [&cancelled] { return cancelled && cancelled(); };
    if (stop())
        return {};
    std::string file_name = fs::path(path).filename().string();
    auto dot = file_name.rfind('.');
    std::string_view extension =
        dot == std::string::npos ? std::string_view{} : std::string_view(file_name).substr(dot + 1);

    // GPX, TCX and FIT workouts are converted into a track log rather than copied.
    if (is_converted_workout_file(path))
        return import_workout_xml_file(path, time_zone_offset, cancelled);
    if (equals_ignoring_case(extension, "ss") &&
        (utf16_length(file_name) != 17 || !starts_with_digits(file_name, 14))) {
        return invalid_name();
    }
    if (equals_ignoring_case(extension, "tkl")) {
        file_name = track_log_name(path, time_zone_offset);
        if (file_name.empty())
            return {};
    }
    // The year and month folders come from the name's first six characters, which must be there
    // and be digits.
    if (file_name.size() < 7 || file_name.find('.') < 6 || !starts_with_digits(file_name, 6))
        return invalid_name();

    if (stop())
        return {};
    ImportTarget target;
    ImportResult refusal;
    if (!prepare_import_target(file_name, target, refusal))
        return refusal;
    if (copy_file_safely(path, target.path, false) != kCopyOk) {
        return import_refusal(LibraryOutcome::kFailed, kStrErrorImportingFile,
                              GetText(kStrErrorImportingFile));
    }
    return import_written(target, cancelled);
}

}  // namespace kestrun
