#pragma once

#include <functional>

#include "settings/app_settings.h"

namespace kestrun {

// The windows' parts of the exit sequence; each may be empty.
struct ExitSteps {
    std::function<void()> store_page_layout;  // the data view page's "ControlsPos"
    std::function<void()> release_transfer;   // the transfer window's Release
    std::function<void()> destroy_transfer;   // closes a stopwatch link still open
};

// The one exit sequence of File > Exit, the close box and the end of the desktop session:
// "LastLanguage" when a translated language is in use, the page layout, SaveSettings, the
// temporary KML files deleted (errors ignored), then the transfer window released and destroyed.
void run_exit_sequence(const AppSettings& settings, const WindowGeometry* geometry,
                       const ExitSteps& steps);

}  // namespace kestrun
