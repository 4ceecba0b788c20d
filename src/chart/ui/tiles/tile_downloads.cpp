/*
 * Builds download settings from a tile server address and a cache root, and loads the real
 * downloader from a separate shared library only when the first tile is wanted. Without that
 * library, LazyTileDownloads ignores every call and the map shows only cached tiles.
 */
#include "chart/ui/tiles/tile_downloads.h"

#include <QCoreApplication>
#include <QLibrary>

#include "platform/debug_print.h"

namespace kestrun {
namespace {

std::vector<QString> module_candidates(const std::string& given) {
    // A given module path is the only one tried; otherwise the program's own folder comes first,
    // then the library folder beside it.
    if (!given.empty())
        return {QString::fromStdString(given)};
    QString folder = QCoreApplication::applicationDirPath();
    return {folder + QStringLiteral("/libkestrun_tiles.so"),
            folder + QStringLiteral("/../" KESTRUN_TILES_LIBDIR "/libkestrun_tiles.so")};
}

}  // namespace

std::string tile_user_agent() {
    return "Kestrun/" KESTRUN_TILES_VERSION " (+" KESTRUN_TILES_HOMEPAGE ")";
}

TileDownloadConfig tile_download_config(const std::string& root, const std::string& address) {
    TileDownloadConfig config;
    std::string source = tile_source_name(address);
    // The lambdas capture root, source and address by value, so the config stays usable after the
    // arguments are gone.
    config.path_of = [root, source](const TileId& tile) {
        return tile_cache_path(root, source, tile);
    };
    config.address_of = [address](const TileId& tile) { return tile_address(address, tile); };
    config.user_agent = tile_user_agent();
    return config;
}

LazyTileDownloads::LazyTileDownloads(TileDownloadConfig config, TileArrived arrived,
                                     std::string module)
    : config_(std::move(config)), arrived_(std::move(arrived)), module_(std::move(module)) {}

LazyTileDownloads::~LazyTileDownloads() = default;

void LazyTileDownloads::begin_view() {
    if (downloads_)
        downloads_->begin_view();
}

void LazyTileDownloads::want(const TileId& tile, bool stale) {
    // tried_ limits the lookup to once per object: after a failed load, each later want returns
    // without searching again.
    if (!downloads_ && !tried_) {
        tried_ = true;
        for (const QString& path : module_candidates(module_)) {
            // The module stays loaded for the rest of the run: its objects may outlive this one.
            QLibrary library(path);
            auto factory = reinterpret_cast<TileModuleFactory>(library.resolve(kTileModuleFactory));
            if (factory) {
                downloads_.reset(factory(config_, arrived_));
                break;
            }
        }
        if (!downloads_)
            DebugPrint("map: no tile module, tiles come from the cache alone");
    }
    if (downloads_)
        downloads_->want(tile, stale);
}

}  // namespace kestrun
