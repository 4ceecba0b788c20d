#pragma once

#include <cstdint>
#include <string>

// The map's settings, kept in the global section of Watch.ini: how the track is coloured, and
// whether map tiles are downloaded and from where. Downloading is off until the user turns it on.
namespace kestrun {

inline constexpr const char* kDefaultTileAddress = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

struct MapSettings {
    int32_t colouring = 0;  // 0 speed (or pace), 1 heart rate, 2 one colour
    bool download_tiles = false;
    std::string tile_address = kDefaultTileAddress;  // {z}, {x} and {y} stand for the tile
};

// True for an address the downloads can use: http or https with {z}, {x} and {y}.
bool is_usable_tile_address(const std::string& address);

// The stored settings; a missing or unknown value keeps its default.
MapSettings load_map_settings();
// 0 when written.
int save_map_settings(const MapSettings& settings);

}  // namespace kestrun
