#pragma once

#include <cstdint>
#include <string>

#include "chart/map_projection.h"

// Where map tiles are kept and fetched: $XDG_CACHE_HOME/kestrun/tiles/<source>/<z>/<x>/<y>.png,
// one folder per tile server, and the server's address with {z}, {x} and {y} filled in.
namespace kestrun {

// A cached tile younger than this is used without asking the server again.
inline constexpr int64_t kTileFreshSeconds = 7 * 24 * 3600;

// "osm" for the OpenStreetMap tile server; otherwise the address's host name, with anything
// but letters, digits, dots and hyphens made an underscore.
std::string tile_source_name(const std::string& address);

// The cache's root folder, and a tile's file in it.
std::string tile_cache_folder();
std::string tile_cache_path(const std::string& root, const std::string& source, const TileId& tile);

// The address with {z}, {x} and {y} replaced by the tile's numbers.
std::string tile_address(const std::string& address_template, const TileId& tile);

// Asked for the tiles a map would show but that are missing or old in the cache. It must not
// wait on the network: the map is drawn with what the cache holds and again when a tile comes.
class TileRequester {
public:
    virtual ~TileRequester() = default;
    // A new picture of the map is drawn: tiles asked for before and not yet fetched are no
    // longer wanted unless asked for again (nothing outside the view is fetched).
    virtual void begin_view() {}
    // `stale`: the cached tile is older than kTileFreshSeconds and is shown meanwhile.
    virtual void want(const TileId& tile, bool stale) = 0;
};

}  // namespace kestrun
