/*
 * Reads and writes the map settings as global keys of Watch.ini, and tells whether a tile address
 * has the form the downloads use.
 */
#include "settings/map_settings.h"

#include "settings/settings_ini.h"

namespace kestrun {

bool is_usable_tile_address(const std::string& address) {
    bool scheme = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    return scheme && address.find("{z}") != std::string::npos &&
           address.find("{x}") != std::string::npos && address.find("{y}") != std::string::npos;
}

MapSettings load_map_settings() {
    MapSettings settings;
    int32_t number = 0;
    // An unreadable key or a colouring outside 0..2 keeps the default 0.
    if (read_global_number("MapColour", number) == 0 && number >= 0 && number <= 2)
        settings.colouring = number;
    if (read_global_number("MapTileDownload", number) == 0)
        settings.download_tiles = number == 1;
    std::string address;
    if (read_global_text("MapTileAddress", address) == 0 && !address.empty())
        settings.tile_address = address;
    return settings;
}

int save_map_settings(const MapSettings& settings) {
    // Every write is tried even after one fails; the results are OR'ed, so any failure gives -1.
    int failed = 0;
    failed |= write_global_number("MapColour", settings.colouring);
    failed |= write_global_number("MapTileDownload", settings.download_tiles ? 1 : 0);
    failed |= write_global_text("MapTileAddress", settings.tile_address);
    return failed ? -1 : 0;
}

}  // namespace kestrun
