#pragma once

#include <QCache>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

#include "chart/map_drawing.h"
#include "chart/map_tiles.h"

class QPainter;

namespace kestrun {

// Tiles decoded from the cache, kept between paints so that panning does not decode them again.
class TileImageCache {
public:
    struct Entry {
        QImage image;          // null: the file is not there or is no picture
        int64_t modified = 0;  // the file's time
    };
    // The tile's file, read the first time it is asked for.
    const Entry& entry(const std::string& path);
    // Forgets a tile whose file changed.
    void forget(const std::string& path);
    void clear() { cache_.clear(); }

private:
    QCache<QString, Entry> cache_{512};
};

// Where the tiles of a map come from.
struct TileSource {
    std::string root;                    // the cache folder, see tile_cache_folder()
    std::string source;                  // the server's folder in it, see tile_source_name()
    TileRequester* requester = nullptr;  // null: only what the cache holds
    int64_t now = 0;                     // seconds since 1970, to tell old tiles
};

// Draws the cached tiles of a map with a painter.
class TileImageLayer : public MapTileLayer {
public:
    TileImageLayer(QPainter& painter, TileImageCache& cache, const TileSource& source);

    bool draw_tile(const VisibleTile& tile) override;
    std::string attribution() const override;

private:
    QPainter& painter_;
    TileImageCache& cache_;
    const TileSource& source_;
};

}  // namespace kestrun
