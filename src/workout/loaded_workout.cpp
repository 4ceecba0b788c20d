/*
 * Loads one workout file by its file-name type. A track log goes through detect_workout_file,
 * read_track_log and prepare_tracks, which fill the raw log, workout, time shift, name, firmware
 * version and prepared tracks. A session summary file fills only the workout and name.
 */
#include "workout/loaded_workout.h"

#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/library.h"
#include "workout/session_file.h"
#include "workout/track_log_file.h"

namespace kestrun {

int load_workout_file(const std::string& path, const TrackFilterSettings& settings,
                      LoadedWorkout& loaded, UserMessage* message) {
    // Reset first, so a refused or failed load never leaves fields from an earlier load in the
    // caller's object.
    loaded = LoadedWorkout{};
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
    // the name.
    const std::string file_name = path.substr(path.find_last_of('/') + 1);
    loaded.file_type = workout_file_type(file_name);
    if (loaded.file_type == kFileTypeTkl) {
        int kind = 0;
        int version = 0;
        if (detect_workout_file(path, kind, version) < 0)
            return kLoadFailed;
        if (read_track_log(path, &loaded.raw, &loaded.workout, &loaded.time_shift, &loaded.name,
                           &loaded.firmware_version) != kReadOk) {
            return kLoadFailed;
        }
        prepare_tracks(loaded.raw, loaded.workout, loaded.time_shift, settings, loaded.tracks);
        return kLoadOk;
    }
    if (loaded.file_type == kFileTypeSs) {
        if (read_session_file(path, &loaded.workout, &loaded.name) == 0)
            return kLoadOk;
        if (message) {
            std::string format = GetText(kStrErrorLoadingSessionSummary);
            std::string text;
            // Only the first "%s" is replaced, and a translation without one is shown as it
            // stands; track log failures leave message untouched.
            auto at = format.find("%s");
            text = at == std::string::npos
                       ? format
                       : format.substr(0, at) + file_name + format.substr(at + 2);
            *message = UserMessage{kStrErrorLoadingSessionSummary, text, false};
        }
        return kLoadFailed;
    }
    return kLoadNotOpenable;
}

}  // namespace kestrun
