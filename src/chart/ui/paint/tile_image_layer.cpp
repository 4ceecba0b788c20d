/*
 * Gives the map drawing code tile pictures from the on-disk cache. TileImageCache decodes each
 * file once and keeps up to 512 entries keyed by path. TileImageLayer draws those entries, asking
 * the optional requester for tiles that are missing and for tiles older than kTileFreshSeconds.
 */
#include "chart/ui/paint/tile_image_layer.h"

#include <QPainter>
#include <memory>

#include "platform/file_times.h"
#include "settings/language.h"
#include "ui/string_ids.h"

namespace kestrun {

const TileImageCache::Entry& TileImageCache::entry(const std::string& path) {
    QString key = QString::fromStdString(path);
    if (Entry* found = cache_.object(key))
        return *found;
    // A missing tile is looked for again at the next paint: it may have come meanwhile.
    static const Entry kMissing;
    auto made = std::make_unique<Entry>();
    // A tile counts only if both its file time and a PNG decode succeed; otherwise the shared
    // empty entry comes back and nothing is stored.
    if (file_modified_time(path, made->modified) != 0 || !made->image.load(key, "PNG"))
        return kMissing;
    Entry* kept = made.get();
    cache_.insert(key, made.release());
    return *kept;
}

void TileImageCache::forget(const std::string& path) {
    cache_.remove(QString::fromStdString(path));
}

TileImageLayer::TileImageLayer(QPainter& painter, TileImageCache& cache, const TileSource& source)
    : painter_(painter), cache_(cache), source_(source) {
    // paint_map makes one layer per paint, so each paint opens a new view on the requester before
    // it asks for any tile.
    if (source_.requester)
        source_.requester->begin_view();
}

bool TileImageLayer::draw_tile(const VisibleTile& tile) {
    const TileImageCache::Entry& entry =
        cache_.entry(tile_cache_path(source_.root, source_.source, tile.tile));
    if (entry.image.isNull()) {
        if (source_.requester)
            source_.requester->want(tile.tile, false);
        return false;
    }
    if (source_.requester && source_.now - entry.modified > kTileFreshSeconds)
        source_.requester->want(tile.tile, true);
    painter_.drawImage(QRectF(tile.x, tile.y, tile.size, tile.size), entry.image);
    return true;
}

std::string TileImageLayer::attribution() const {
    if (source_.source == "osm")
        return GetText(kStrMapTileCredit);
    return source_.source;
}

}  // namespace kestrun
