/*
 * Tests drive a TileDownloader against the local TileServer, with the cache in a temporary folder
 * and the test's own clock_ms_ in place of real time for retry decisions. Each test asks for tiles
 * with want(), lets Qt's event loop run through QTRY_ and qWait, then checks what the server saw,
 * which tiles reached the callback and what files landed in the cache. Cached pictures are
 * compared with the PNG bytes the server sends, built by red_tile().
 */
#include "chart/ui/tiles/downloader/tile_downloader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <memory>
#include <vector>

#include "chart/map_tiles.h"
#include "support/temp_dir.h"
#include "tile_server.h"

namespace kestrun {
namespace {

// Encodes one 256×256 solid red image as PNG; the server serves these bytes, and tests compare
// cache files against a fresh call.
QByteArray red_tile() {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// An absent or unreadable file gives an empty array, so a comparison against it fails rather than
// throwing.
QByteArray file_bytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TileDownloaderTest : public ::testing::Test {
protected:
    // Downloads from the server's `kind` of tiles into the test's cache.
    std::unique_ptr<TileDownloader> downloader(const char* kind, int timeout_ms = 5000) {
        TileDownloadConfig config =
            tile_download_config(dir_.file("tiles"), server_.address(kind).toStdString());
        config.timeout_ms = timeout_ms;
        // A 60 s retry wait, which is why the failure test moves the clock 61000 ms before a retry
        // reaches the server.
        config.retry_ms = 60000;
        // Time comes from clock_ms_, so a test moves time by changing that field instead of
        // waiting.
        config.now_ms = [this] { return clock_ms_; };
        return std::make_unique<TileDownloader>(config,
                                                [this](const TileId& t) { arrived_.push_back(t); });
    }
    std::string path_of(const TileId& tile) {
        return tile_cache_path(dir_.file("tiles"), "127.0.0.1", tile);
    }

    testing::TempDir dir_;
    testing::TileServer server_{red_tile()};
    std::vector<TileId> arrived_;
    int64_t clock_ms_ = 1000;
};

TEST_F(TileDownloaderTest, AtMostTwoAtOnceNamingKestrunAndOnlyWhatTheViewWants) {
    auto tiles = downloader("ok");
    // With hold set the server keeps answers back, so two requests stay open and the rest stay
    // queued: five distinct tiles less two started leaves three.
    server_.hold = true;
    for (int x = 0; x < 5; ++x)
        tiles->want({3, x, 2}, false);
    tiles->want({3, 0, 2}, false);  // asked twice: fetched once
    QTRY_COMPARE(server_.seen().size(), 2);
    // Waits a little more to show no third request starts while two are open.
    QTest::qWait(100);
    EXPECT_EQ(server_.seen().size(), 2);
    EXPECT_EQ(tiles->queued(), 3u);

    // The view moved on: of the queue, only what the new view wants stays.
    tiles->begin_view();
    // Of the queued x = 2, 3, 4 only x = 4 is asked for again, so after release the two held tiles
    // and this one arrive, three in all, and x = 2 never gets a file.
    tiles->want({3, 4, 2}, false);
    server_.release();
    QTRY_COMPARE(arrived_.size(), 3u);
    QTest::qWait(100);
    EXPECT_EQ(server_.seen().size(), 3);
    EXPECT_LE(server_.most_open(), 2);
    for (const testing::SeenRequest& request : server_.seen()) {
        EXPECT_EQ(request.headers.value("user-agent").toStdString(), tile_user_agent());
        EXPECT_TRUE(request.headers.value("user-agent").startsWith("Kestrun/"));
        // A first fetch has no cached copy, so no conditional header is sent.
        EXPECT_FALSE(request.headers.contains("if-modified-since"));
    }
    EXPECT_EQ(server_.seen()[2].path, "/ok/3/4/2.png");
    EXPECT_EQ(file_bytes(path_of({3, 0, 2})), red_tile());
    // The ETag is stored beside the tile under an .etag suffix, quotes included.
    EXPECT_EQ(file_bytes(path_of({3, 0, 2}) + ".etag"), "\"v1\"");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path_of({3, 2, 2}))));
}

TEST_F(TileDownloaderTest, OldTilesAreRefreshedWithConditionalRequests) {
    TileId tile{5, 10, 11};
    auto tiles = downloader("ok");
    tiles->want(tile, false);
    QTRY_COMPARE(arrived_.size(), 1u);
    // Ten days old now.
    {
        // Backdating the cached file's modification time by ten days makes it old enough for
        // want(tile, true) to refresh it.
        QFile file(QString::fromStdString(path_of(tile)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-10),
                                     QFileDevice::FileModificationTime));
    }
    tiles->want(tile, true);
    QTRY_COMPARE(arrived_.size(), 2u);
    const testing::SeenRequest& refresh = server_.seen().back();
    EXPECT_EQ(refresh.headers.value("if-none-match"), "\"v1\"");
    QByteArray since = refresh.headers.value("if-modified-since");
    EXPECT_TRUE(since.endsWith(" GMT")) << since.toStdString();
    // Only the date part of the HTTP date is compared, so a second's drift between writing and
    // checking does not matter.
    EXPECT_EQ(QDateTime::fromString(QString::fromLatin1(since.left(since.size() - 4)),
                                    QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                  .date(),
              QDateTime::currentDateTimeUtc().addDays(-10).date());
    // The 304 kept the picture and made it fresh again.
    EXPECT_EQ(file_bytes(path_of(tile)), red_tile());
    // The 304 leaves the bytes but sets the file time to now, checked as under a minute old.
    QDateTime modified = QFileInfo(QString::fromStdString(path_of(tile))).lastModified();
    EXPECT_LT(modified.secsTo(QDateTime::currentDateTime()), 60);

    // A changed tile comes whole with its new ETag.
    server_.etag = "\"v2\"";
    tiles->want(tile, true);
    QTRY_COMPARE(arrived_.size(), 3u);
    EXPECT_EQ(file_bytes(path_of(tile) + ".etag"), "\"v2\"");
}

TEST_F(TileDownloaderTest, FailuresLeaveAGapThatIsTriedAgainLater) {
    struct Case {
        const char* kind;
        int timeout_ms;
    } cases[] = {{"missing", 5000}, {"silent", 300}};
    for (const Case& c : cases) {
        arrived_.clear();
        auto tiles = downloader(c.kind, c.timeout_ms);
        int before = server_.seen().size();
        tiles->want({4, 1, 1}, false);
        // in_flight reaching zero marks the failure as settled; 5000 ms leaves room for the silent
        // case's timeout.
        QTRY_COMPARE_WITH_TIMEOUT(tiles->in_flight(), 0u, 5000);
        EXPECT_EQ(server_.seen().size(), before + 1) << c.kind;
        EXPECT_TRUE(arrived_.empty()) << c.kind;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path_of({4, 1, 1})))) << c.kind;

        // Inside the 60 s retry wait no request goes out; after the clock moves 61000 ms the next
        // want fetches again, so seen grows from before + 1 to before + 2.
        tiles->want({4, 1, 1}, false);  // too soon
        QTest::qWait(50);
        EXPECT_EQ(server_.seen().size(), before + 1) << c.kind;
        clock_ms_ += 61000;
        tiles->want({4, 1, 1}, false);
        QTRY_COMPARE(server_.seen().size(), before + 2);
        QTRY_COMPARE_WITH_TIMEOUT(tiles->in_flight(), 0u, 5000);
    }
}

TEST_F(TileDownloaderTest, ModuleIsLoadedWhenTheFirstTileIsWanted) {
    LazyTileDownloads lazy(
        tile_download_config(dir_.file("tiles"), server_.address("ok").toStdString()),
        [this](const TileId& t) { arrived_.push_back(t); }, KESTRUN_TILE_MODULE);
    // begin_view alone does not load the module; the first want does.
    lazy.begin_view();
    EXPECT_FALSE(lazy.loaded());
    lazy.want({2, 1, 1}, false);
    EXPECT_TRUE(lazy.loaded());
    QTRY_COMPARE(arrived_.size(), 1u);
    EXPECT_EQ(file_bytes(path_of({2, 1, 1})), red_tile());

    LazyTileDownloads nowhere(
        tile_download_config(dir_.file("tiles"), "http://127.0.0.1:1/{z}/{x}/{y}"), {},
        dir_.file("no-module.so"));
    nowhere.want({2, 1, 1}, false);
    EXPECT_FALSE(nowhere.loaded());
}

}  // namespace
}  // namespace kestrun
