/*
 * Finds a way to show a KML file on a Linux desktop and starts it. find_google_earth tries, in
 * order, the two program names in the folder google_earth_folder derives from the AppPath value,
 * the fixed install path, google-earth-pro on PATH, and last the desktop's default application for
 * the KML type; the first hit sets the target's kind. launch_google_earth acts on that kind,
 * turning the path into a file URL for the application case. With nothing found it offers the
 * download page once and records the offer in the caller's settings.
 */
#include "export/google_earth_desktop.h"

#include "settings/language.h"
#include "ui/string_ids.h"

namespace kestrun {

GoogleEarthTarget find_google_earth(const std::string& app_path_folder,
                                    const DesktopLookup& desktop) {
    GoogleEarthTarget target;
    const std::string folder = google_earth_folder(app_path_folder);
    // An empty folder skips the folder search, which also keeps back() below from reading an empty
    // string.
    if (!folder.empty()) {
        for (const char* name : {"google-earth-pro", "googleearth"}) {
            std::string program = folder;
            if (program.back() != '/')
                program += '/';
            program += name;
            if (desktop.is_executable(program)) {
                target.kind = GoogleEarthTarget::Kind::kProgram;
                target.program = program;
                return target;
            }
        }
    }
    if (desktop.is_executable(kGoogleEarthInstallPath)) {
        target.kind = GoogleEarthTarget::Kind::kProgram;
        target.program = kGoogleEarthInstallPath;
        return target;
    }
    std::string on_path = desktop.find_on_path("google-earth-pro");
    if (!on_path.empty()) {
        target.kind = GoogleEarthTarget::Kind::kProgram;
        target.program = on_path;
        return target;
    }
    std::string application = desktop.default_application(kKmlMimeType);
    if (!application.empty()) {
        target.kind = GoogleEarthTarget::Kind::kKmlApplication;
        target.application = application;
    }
    return target;
}

std::string file_url(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    return url;
}

GoogleEarthLaunch launch_google_earth(const std::string& kml_path, GoogleEarthSettings& settings,
                                      const AskOkCancel& ask, Launcher& launcher,
                                      const DesktopLookup& desktop) {
    GoogleEarthTarget target = find_google_earth(settings.app_path, desktop);
    switch (target.kind) {
        case GoogleEarthTarget::Kind::kProgram:
            launcher.start_program(target.program, {kml_path});
            return GoogleEarthLaunch::kStarted;
        case GoogleEarthTarget::Kind::kKmlApplication:
            // The desktop opens a ".kml" file with its default application for the type.
            launcher.open_url(file_url(kml_path));
            return GoogleEarthLaunch::kStarted;
        case GoogleEarthTarget::Kind::kNone:
            break;
    }
    // Once the flag is set, a later launch that finds nothing neither asks nor reports a warning.
    if (settings.warn_disabled)
        return GoogleEarthLaunch::kNothing;
    // Without an ask callback, or when the user declines, no page opens, but the flag below is
    // still set and kWarned returned.
    if (ask && ask(GetText(kStrNoGoogleEarthInstalled)))
        launcher.open_url(kGoogleEarthDownloadPage);
    settings.warn_disabled = true;
    return GoogleEarthLaunch::kWarned;
}

}  // namespace kestrun
