#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chart/map_tiles.h"

// Fetching map tiles into the cache, as the public tile servers' usage policy asks: a
// User-Agent naming the program and its version, at most two downloads at a time, only the
// tiles of the view, cached tiles kept at least seven days and then refreshed with conditional
// requests. The downloads live in a module of their own (libkestrun_tiles.so, which links Qt
// Network), loaded the first time a tile is needed, so a program that never downloads a tile
// never loads the network library.
namespace kestrun {

// What the module is told. Paths and addresses come from the program, so that the module needs
// nothing of it but these functions.
struct TileDownloadConfig {
    std::function<std::string(const TileId&)> path_of;     // the tile's file in the cache
    std::function<std::string(const TileId&)> address_of;  // the tile's address on the server
    std::string user_agent;                                // "Kestrun/1.2.3 (+home page)"
    int max_parallel = 2;
    int timeout_ms = 30000;           // a server that does not answer gives up after this
    int64_t retry_ms = 5 * 60000;     // a failed tile is asked for again after this
    std::function<int64_t()> now_ms;  // a monotonic clock; the steady clock when empty
};

// Called on the main thread when a tile's file was written or confirmed unchanged.
using TileArrived = std::function<void(const TileId&)>;

// The name the module exports its factory under, and the factory's type.
inline constexpr const char* kTileModuleFactory = "kestrun_make_tile_downloads";
using TileModuleFactory = TileRequester* (*)(const TileDownloadConfig&, TileArrived);

// "Kestrun/<version> (+<home page>)"
std::string tile_user_agent();
// The downloads of the tile server `address` into the cache folder `root`.
TileDownloadConfig tile_download_config(const std::string& root, const std::string& address);

// Loads the module the first time a tile is wanted and hands every request to it; without the
// module the cache alone is used.
class LazyTileDownloads : public TileRequester {
public:
    // An empty module path looks beside the program and in its library folder.
    LazyTileDownloads(TileDownloadConfig config, TileArrived arrived, std::string module = {});
    ~LazyTileDownloads() override;

    void begin_view() override;
    void want(const TileId& tile, bool stale) override;
    bool loaded() const { return downloads_ != nullptr; }

private:
    TileDownloadConfig config_;
    TileArrived arrived_;
    std::string module_;
    bool tried_ = false;
    std::unique_ptr<TileRequester> downloads_;
};

}  // namespace kestrun
