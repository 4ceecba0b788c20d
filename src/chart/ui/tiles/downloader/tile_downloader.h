#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <tuple>

#include "chart/ui/tiles/tile_downloads.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace kestrun {

// The downloads of the tile module, on the thread that made it (the main thread): wanted tiles
// wait in a queue that each new view empties, at most `max_parallel` are fetched at once, and a
// tile that failed (an error status, no answer in time, no picture) is not asked for again
// before `retry_ms`. A tile is written atomically beside its ETag, so a reader never sees half a
// file; a 304 answer marks the cached file as fresh again.
class TileDownloader : public QObject, public TileRequester {
    Q_OBJECT

public:
    TileDownloader(TileDownloadConfig config, TileArrived arrived);
    ~TileDownloader() override;

    void begin_view() override;
    void want(const TileId& tile, bool stale) override;

    std::size_t in_flight() const { return in_flight_.size(); }
    std::size_t queued() const { return queue_.size(); }

private:
    using Key = std::tuple<int, int, int>;
    static Key key_of(const TileId& tile) { return {tile.zoom, tile.x, tile.y}; }

    void pump();
    void start(const TileId& tile);
    void finished(QNetworkReply* reply, TileId tile);
    int64_t now_ms() const;

    TileDownloadConfig config_;
    TileArrived arrived_;
    QNetworkAccessManager* network_ = nullptr;  // made with the first request
    std::deque<TileId> queue_;
    std::set<Key> in_flight_;
    std::map<Key, int64_t> failed_at_;
};

}  // namespace kestrun
