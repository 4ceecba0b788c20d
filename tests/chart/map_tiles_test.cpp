/*
 * Tests how map tiles are named in the cache and fetched. Cache paths are built from the source,
 * zoom, x and y; addresses are filled in at {z}, {x} and {y}; and a source name is taken from an
 * address's host. Also tests where the cache folder lives according to the environment.
 */
#include "chart/map_tiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/map_settings.h"

namespace kestrun {
namespace {

TEST(MapTiles, CachePathsAndAddresses) {
    EXPECT_EQ(tile_cache_path("/c/kestrun/tiles", "osm", {12, 2200, 1343}),
              "/c/kestrun/tiles/osm/12/2200/1343.png");
    EXPECT_EQ(tile_address("https://tile.openstreetmap.org/{z}/{x}/{y}.png", {3, 4, 5}),
              "https://tile.openstreetmap.org/3/4/5.png");
    // Every occurrence of a placeholder is replaced; {z} appears twice here.
    EXPECT_EQ(tile_address("http://h/{z}-{x}-{y}/{z}", {1, 0, 1}), "http://h/1-0-1/1");

    const struct {
        const char* address;
        const char* source;
    } sources[] = {
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", "osm"},
        {"http://127.0.0.1:8080/{z}/{x}/{y}.png", "127.0.0.1"},
        {"https://tiles.example.org/a b/{z}/{x}/{y}", "tiles.example.org"},
        {"https://../{z}/{x}/{y}", "osm"},
        {"https://we$ird_host/{z}/{x}/{y}", "we_ird_host"},
    };
    // The name comes from the host alone, without port or path. A character such as $ becomes _,
    // and a host made only of dots falls back to osm.
    for (const auto& s : sources)
        EXPECT_EQ(tile_source_name(s.address), s.source) << s.address;

    // A usable address needs all three placeholders and must not be a file address.
    EXPECT_TRUE(is_usable_tile_address("https://a/{z}/{x}/{y}.png"));
    EXPECT_FALSE(is_usable_tile_address("https://a/{z}/{x}.png"));
    EXPECT_FALSE(is_usable_tile_address("file:///etc/{z}/{x}/{y}"));
}

TEST(MapTiles, CacheFolderFollowsXdgCacheHome) {
    const char* old = std::getenv("XDG_CACHE_HOME");
    std::string kept = old ? old : "";
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CACHE_HOME", "/somewhere/cache/", 1);
    // A trailing slash on XDG_CACHE_HOME is not doubled in the path.
    EXPECT_EQ(tile_cache_folder(), "/somewhere/cache/kestrun/tiles");
    ::setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored, as the standard says
    ::setenv("HOME", "/home/runner", 1);
    EXPECT_EQ(tile_cache_folder(), "/home/runner/.cache/kestrun/tiles");
    ::setenv("HOME", home.c_str(), 1);
    // XDG_CACHE_HOME is put back, or removed if it was unset, so later tests see it as before.
    if (old)
        ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace kestrun
