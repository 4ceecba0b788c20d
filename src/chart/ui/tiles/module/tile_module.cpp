// The tile module's one entry: the program finds it with QLibrary and makes the downloads.
#include "chart/ui/tiles/downloader/tile_downloader.h"

extern "C" __attribute__((visibility("default"))) kestrun::TileRequester*
kestrun_make_tile_downloads(const kestrun::TileDownloadConfig& config,
                            kestrun::TileArrived arrived) {
    return new kestrun::TileDownloader(config, std::move(arrived));
}
