/*
 * Writes the track of a .tkl workout to a KML file. It reads the track log, builds the browser's
 * display track with the current settings for unfixed points and time zone, and passes that to
 * write_workout_kml with the current KML options and user.
 */
#include <string>

#include "cli.h"
#include "export/kml_user.h"
#include "export/kml_writer.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/settings_keys.h"
#include "ui/string_ids.h"
#include "workout/library.h"
#include "workout/track_filters.h"
#include "workout/track_log_file.h"

namespace kestrun::cli {

int cmd_kml(CliContext& context) {
    const std::string& path = context.args[0];
    // The type is judged from the name after the last slash. With no slash, npos + 1 wraps to 0
    // and the whole path is used.
    if (workout_file_type(path.substr(path.find_last_of('/') + 1)) != kFileTypeTkl) {
        return fail(context, "kestrun-cli: only track log files (.tkl) have a track");
    }
    if (check_input_file(context, path) != 0 ||
        check_output_file(context, path, context.args[1]) != 0)
        return 1;
    TrackLog raw;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    // Only kReadOk continues, so a truncated file is refused here, while info still shows it.
    if (read_track_log(path, &raw, &workout, &shift, &name) != kReadOk) {
        return fail(context, path_text(kStrCannotReadWorkout, path));
    }
    // The browser's display track, made without the copies only the browser needs.
    TrackFilterSettings settings{read_skip_not_fixed(), current_unit_system().time_zone_offset};
    // raw is moved into the display track and is not used afterwards.
    TrackLog display = prepare_display_track(std::move(raw), workout, shift, settings);
    int result =
        write_workout_kml(&display, context.args[1], current_kml_options(), current_kml_user());
    // Both results mean there is nothing to place on the map, so they share the no-GPS message.
    if (result == kKmlNoPosition || result == kKmlNoTrack) {
        return fail(context, GetText(kStrNoGpsData));
    }
    if (result != kKmlWritten)
        return fail(context, GetText(kStrErrorSavingFile));
    return 0;
}

}  // namespace kestrun::cli
