/*
 * Imports one GPX, TCX or FIT file as a track log: the file is read whole into an ImportedWorkout,
 * a target named after the workout's start is prepared, the track log is written there and
 * import_written finishes the import. Between these steps the optional cancel callback is asked,
 * and a cancel yields an empty ImportResult rather than a failure. import_workout_xml runs the
 * same path without a cancel and rescans the library only when the import ends as kDone.
 */
#include "workout/xml_import.h"

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/file_writers.h"
#include "workout/fit_reader.h"
#include "workout/import_target.h"
#include "workout/library.h"
#include "workout/track_log_file.h"
#include "workout/workout_file.h"
#include "workout/workout_xml.h"

namespace kestrun {
namespace {

ImportResult import_failed(const std::string& reason = {}) {
    std::string text = GetText(kStrErrorImportingFile);
    // The known reason goes below the general message after a blank line; with no reason only the
    // general message is shown.
    if (!reason.empty())
        text += "\r\n\r\n" + reason;
    return import_refusal(LibraryOutcome::kFailed, kStrErrorImportingFile, std::move(text));
}

// A FIT file is compact and read at once; a GPX or TCX read stops soon after a cancel.
int read_converted_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out,
                        const ImportCancelled& cancelled) {
    // The FIT reader takes no cancel callback, so a cancel during a FIT read is only seen at the
    // next check.
    if (is_fit_file(path))
        return read_fit_file(path, time_zone_offset, out);
    return read_workout_xml_file(path, time_zone_offset, out, cancelled);
}

}  // namespace

std::string import_reason_text(int result) {
    switch (result) {
        case kXmlImportNoData:
            return GetText(kStrImportNoWorkout);
        case kXmlImportTooManyPoints:
            // The too-many-points text names the limit, so the builder's kMaxPoints is passed into
            // the format.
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
        // Results with no reason text, such as kXmlImportUnreadable, give an empty string, which
        // import_failed leaves out.
        default:
            return {};
    }
}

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
    // Reading a large file is the long step.
    ImportedWorkout imported;
    // A cancelled GPX or TCX read also ends as kXmlImportUnreadable, so the failure branch asks
    // stop() again to tell a cancel from a damaged file.
    if (const int read = read_converted_file(path, time_zone_offset, imported, cancelled);
        read != kXmlImportOk) {
        return stop() ? ImportResult{} : import_failed(import_reason_text(read));
    }
    // Checked once more after the long read, so nothing is written into the library once a cancel
    // has been asked for.
    if (stop())
        return {};

    ImportTarget target;
    ImportResult refusal;
    // The target is named from the workout's start with the "tkl" extension; when it cannot be
    // prepared, prepare_import_target has filled `refusal`, which is returned as it stands.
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
