#pragma once

#include <string>

#include "export/google_earth.h"
#include "platform/desktop_lookup.h"

// Google Earth on a Linux desktop: the program is looked for in the folder the "AppPath" value
// names, in its standard install place and on PATH. Without it, a desktop application that opens
// KML files (Marble, GNOME Maps and others) is shown the file instead; only when neither is there
// is the download page offered, once.
namespace kestrun {

inline constexpr const char* kKmlMimeType = "application/vnd.google-earth.kml+xml";
inline constexpr const char* kGoogleEarthInstallPath = "/opt/google/earth/pro/google-earth-pro";

struct GoogleEarthTarget {
    enum class Kind { kNone, kProgram, kKmlApplication };
    Kind kind = Kind::kNone;
    std::string program;      // kProgram: the program file
    std::string application;  // kKmlApplication: the desktop file id
};

// `app_path_folder` is the "AppPath" value (empty when Google Earth's key has none).
GoogleEarthTarget find_google_earth(const std::string& app_path_folder,
                                    const DesktopLookup& desktop);

// "file://" and the path with every byte outside the unreserved set and "/" percent-encoded.
std::string file_url(const std::string& path);

// Starts what find_google_earth found with the KML file: the program with the path as its one
// argument, or the file opened in the desktop's KML application. With nothing found, the
// download page is offered as launch_google_earth does (once; `settings.warn_disabled` is set).
GoogleEarthLaunch launch_google_earth(const std::string& kml_path, GoogleEarthSettings& settings,
                                      const AskOkCancel& ask, Launcher& launcher,
                                      const DesktopLookup& desktop);

}  // namespace kestrun
