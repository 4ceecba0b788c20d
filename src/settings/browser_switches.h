#pragma once

#include <cstdint>

// The switches the workout page reads at each load, from the settings file and the registry
// store.
namespace kestrun {

struct BrowserSwitches {
    int debug_level = 0;         // "DebugLevel"
    bool dump_ram_mode = false;  // "System Mode" is "Dump RAM"
    int google_earth_mode = 2;   // "GE"
    bool skip_not_fixed = true;  // "SkipNotFixed"
    int32_t time_zone_offset = 0;
};

BrowserSwitches current_browser_switches();

}  // namespace kestrun
