/*
 * Builds the Google Earth export of a workout. It derives the KML file's path in the data folder,
 * checks the display track for a positioned point and the launch mode, writes the KML with fixed
 * display options and hands the file to the launcher. export_to_google_earth works on records the
 * caller passes in. export_to_google_earth_with_settings loads those records from the current
 * settings, runs the export, stores the options back and, after a warning, saves the warning
 * state.
 */
#include "export/google_earth_export.h"

#include "export/google_earth_desktop.h"
#include "export/kml_temp_files.h"
#include "export/kml_user.h"
#include "settings/current_settings.h"
#include "ui/string_ids.h"
#include "workout/value_rules.h"

namespace kestrun {

std::string kml_file_base_name(const std::string& workout_name, const std::string& workout_file) {
    if (workout_name.empty()) {
        // With no '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
        // base: "run.tkl" gives "run".
        std::string base = workout_file.substr(workout_file.find_last_of('/') + 1);
        auto dot = base.rfind('.');
        return dot == std::string::npos ? base : base.substr(0, dot);
    }
    std::string name = workout_name;
    for (char& c : name) {
        // A remark "5:00/km" becomes "5_00_km".
        if (std::string_view("\"#*/:<>?\\|").find(c) != std::string_view::npos)
            c = '_';
    }
    return name;
}

GoogleEarthExportResult export_to_google_earth(const GoogleEarthExport& request,
                                               KmlOptions& options, GoogleEarthSettings& settings,
                                               const AskOkCancel& ask, Launcher& launcher,
                                               const DesktopLookup* desktop) {
    GoogleEarthExportResult result;
    std::string folder = request.data_path;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    result.kml_path =
        folder + kml_file_base_name(request.workout_name, request.workout_file) + ".kml";
    // The path is registered before the checks below, so it is listed even when no file gets
    // written.
    add_kml_temp_file(result.kml_path);

    bool any_position = false;
    if (request.display_track) {
        for (const TrackPoint& p : request.display_track->points()) {
            if (has_position(p)) {
                any_position = true;
                break;
            }
        }
    }
    // A null display track counts as having no position, so it also ends here with kStrNoGpsData.
    if (!any_position) {
        result.status_text_id = kStrNoGpsData;
        return result;
    }
    if (request.launch_mode == kGoogleEarthDisabled)
        return result;

    // The writer ORs in a full alpha byte, so this colour is written as "ffffff00".
    options.line_color = 0x00FFFF00;
    options.show_data_points = 0;
    options.show_lap_info = 0;
    options.show_split_markers = 0;
    result.write_result =
        write_workout_kml(request.display_track, result.kml_path, options, request.user);
    // Google Earth is started in any case; it reports a missing file itself.
    result.launch = desktop
                        ? launch_google_earth(result.kml_path, settings, ask, launcher, *desktop)
                        : launch_google_earth(result.kml_path, settings, ask, launcher);
    result.launched = true;
    return result;
}

GoogleEarthExportResult export_to_google_earth_with_settings(GoogleEarthExport request,
                                                             const AskOkCancel& ask,
                                                             Launcher& launcher,
                                                             const DesktopLookup* desktop) {
    // The request is taken by value so its user can be filled here without touching the caller's
    // copy.
    request.user = current_kml_user();
    KmlOptions options = current_kml_options();
    GoogleEarthSettings settings = current_google_earth_settings();
    GoogleEarthExportResult result =
        export_to_google_earth(request, options, settings, ask, launcher, desktop);
    set_current_kml_options(options);
    // Only kWarned means launch_google_earth set warn_disabled, so only then is the settings
    // record saved.
    if (result.launch == GoogleEarthLaunch::kWarned)
        save_google_earth_warning(settings);
    return result;
}

}  // namespace kestrun
