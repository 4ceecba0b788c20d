/*
 * Builds the workout page's switches afresh at each call from the debug and dump-RAM modes, the
 * stored GE and SkipNotFixed values and the current time-zone offset.
 */
#include "settings/browser_switches.h"

#include "settings/current_settings.h"
#include "settings/registry_switches.h"
#include "settings/settings_keys.h"

namespace kestrun {

BrowserSwitches current_browser_switches() {
    BrowserSwitches s;
    s.debug_level = debug_level();
    s.dump_ram_mode = dump_ram_mode();
    s.google_earth_mode = read_google_earth_mode();
    s.skip_not_fixed = read_skip_not_fixed();
    s.time_zone_offset = current_unit_system().time_zone_offset;
    return s;
}

}  // namespace kestrun
