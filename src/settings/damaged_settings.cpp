/*
 * Moves an unreadable settings file aside and reports the outcome through the diagnostic output.
 */
#include "settings/damaged_settings.h"

#include <cstdio>

#include "platform/debug_print.h"
#include "platform/profile.h"

namespace kestrun {

bool set_aside_damaged_settings_file(const std::string& path) {
    if (!profile_file_is_damaged(path))
        return false;
    const std::string aside = path + ".damaged";
    // When the rename fails, the file stays where it is and false is returned, the same as for a
    // file that reads well.
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        DebugPrint("%s cannot be read and cannot be set aside; the settings are not saved",
                   path.c_str());
        return false;
    }
    DebugPrint("%s cannot be read; set aside as %s, a fresh one is started", path.c_str(),
               aside.c_str());
    return true;
}

}  // namespace kestrun
