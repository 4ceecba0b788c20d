/*
 * Turns a tile server address into a cache folder name, builds a tile's path in the cache, and
 * fills a server's address template with a tile's zoom, x and y.
 */
#include "chart/map_tiles.h"

#include <cctype>

#include "platform/text_format.h"
#include "platform/xdg_folders.h"

namespace kestrun {
namespace {

std::string host_of(const std::string& address) {
    std::size_t start = address.find("://");
    // Without a scheme the host is read from the start; it ends at the first slash, colon or
    // question mark.
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t end = address.find_first_of("/:?", start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string tile_source_name(const std::string& address) {
    std::string host = host_of(address);
    // An address without a host name shares the "osm" folder.
    if (host == "tile.openstreetmap.org" || host.empty())
        return "osm";
    for (char& c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = '_';
    // A name of dots alone would climb out of the cache.
    if (host.find_first_not_of('.') == std::string::npos)
        return "osm";
    return host;
}

std::string tile_cache_folder() {
    return cache_home_folder() + "/kestrun/tiles";
}

std::string tile_cache_path(const std::string& root, const std::string& source,
                            const TileId& tile) {
    return format_text("%s/%s/%d/%d/%d.png", root.c_str(), source.c_str(), tile.zoom, tile.x,
                       tile.y);
}

std::string tile_address(const std::string& address_template, const TileId& tile) {
    std::string address = address_template;
    replace_all(address, "{z}", std::to_string(tile.zoom));
    replace_all(address, "{x}", std::to_string(tile.x));
    replace_all(address, "{y}", std::to_string(tile.y));
    return address;
}

}  // namespace kestrun
