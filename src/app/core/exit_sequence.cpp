/*
 * Runs the exit steps in a fixed order and skips each empty step. release_transfer runs before
 * destroy_transfer because the destroy step resets the device windows that release still uses.
 */
#include "app/core/exit_sequence.h"

#include "export/kml_temp_files.h"
#include "settings/language.h"
#include "settings/settings_store.h"

namespace kestrun {

void run_exit_sequence(const AppSettings& settings, const WindowGeometry* geometry,
                       const ExitSteps& steps) {
    if (current_language().translated && !settings.current_user.empty())
        SaveLastLanguage(settings.current_user);
    if (steps.store_page_layout)
        steps.store_page_layout();
    SaveSettings(settings, geometry);
    delete_kml_temp_files();
    if (steps.release_transfer)
        steps.release_transfer();
    if (steps.destroy_transfer)
        steps.destroy_transfer();
}

}  // namespace kestrun
