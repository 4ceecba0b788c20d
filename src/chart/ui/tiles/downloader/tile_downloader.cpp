/*
 * Fetches map tiles over HTTP into the cache folder. want filters out tiles that are running,
 * queued or failed too recently, and pump starts queued tiles until max_parallel are in flight.
 * Each finished reply frees its slot, stores the tile or records when it failed, and pumps again.
 * Requests send the cached file's time and saved ETag, so an unchanged tile only refreshes the
 * file's time.
 */
#include "chart/ui/tiles/downloader/tile_downloader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <chrono>

namespace kestrun {
namespace {

// The date form HTTP uses: "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray http_date(int64_t seconds) {
    QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           " GMT";
}

bool is_png(const QByteArray& body) {
    // Compares the first eight bytes with the standard PNG file signature; a body of eight bytes
    // or fewer is refused.
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return body.size() > 8 && std::equal(std::begin(kSignature), std::end(kSignature),
                                         reinterpret_cast<const unsigned char*>(body.constData()));
}

QString etag_path(const QString& tile_path) {
    return tile_path + QStringLiteral(".etag");
}

// Written whole or not at all: a reader never sees half a tile.
bool save_file(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

TileDownloader::TileDownloader(TileDownloadConfig config, TileArrived arrived)
    : config_(std::move(config)), arrived_(std::move(arrived)) {}

TileDownloader::~TileDownloader() {
    if (network_) {
        // Replies still running are dropped without reporting to a caller that is going away.
        for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) {
            // Disconnecting before the abort keeps the finished signal that the abort raises from
            // reaching finished() and arrived_ while this object is being destroyed.
            reply->disconnect(this);
            reply->abort();
        }
    }
}

int64_t TileDownloader::now_ms() const {
    if (config_.now_ms)
        return config_.now_ms();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TileDownloader::begin_view() {
    // Only waiting tiles are dropped; downloads already running go on and are still reported.
    queue_.clear();
}

// The stale flag is ignored, so a missing tile and an old tile are fetched the same way.
void TileDownloader::want(const TileId& tile, bool) {
    Key key = key_of(tile);
    if (in_flight_.count(key))
        return;
    if (std::find(queue_.begin(), queue_.end(), tile) != queue_.end())
        return;
    auto failed = failed_at_.find(key);
    if (failed != failed_at_.end()) {
        // With retry_ms 60000 and a failure at 10000 ms, a request at 40000 is dropped because
        // 30000 < 60000; at 70000 the record is erased and the tile is queued.
        if (now_ms() - failed->second < config_.retry_ms)
            return;
        failed_at_.erase(failed);
    }
    queue_.push_back(tile);
    pump();
}

void TileDownloader::pump() {
    while (!queue_.empty() && in_flight_.size() < static_cast<std::size_t>(config_.max_parallel)) {
        TileId tile = queue_.front();
        queue_.pop_front();
        start(tile);
    }
}

void TileDownloader::start(const TileId& tile) {
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(QString::fromStdString(config_.address_of(tile))));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArray::fromStdString(config_.user_agent));
    request.setTransferTimeout(config_.timeout_ms);
    // Bypassing Qt's own HTTP cache lets the conditional headers below decide whether a new body
    // comes back.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // A cached tile is asked for only if it changed.
    QFileInfo cached(QString::fromStdString(config_.path_of(tile)));
    if (cached.exists()) {
        request.setRawHeader("If-Modified-Since",
                             http_date(cached.lastModified().toSecsSinceEpoch()));
        QFile etag(etag_path(cached.filePath()));
        if (etag.open(QIODevice::ReadOnly)) {
            // Only the first 1024 bytes of the ETag file are read, then trimmed; an empty file
            // sends no If-None-Match.
            QByteArray value = etag.read(1024).trimmed();
            if (!value.isEmpty())
                request.setRawHeader("If-None-Match", value);
        }
    }
    in_flight_.insert(key_of(tile));
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, tile] { finished(reply, tile); });
}

void TileDownloader::finished(QNetworkReply* reply, TileId tile) {
    reply->deleteLater();
    in_flight_.erase(key_of(tile));
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString path = QString::fromStdString(config_.path_of(tile));
    bool stored = false;
    if (reply->error() == QNetworkReply::NoError && status == 304) {
        QFile file(path);
        // A 304 rewrites only the file's modification time, the time that the next
        // If-Modified-Since and the layer's freshness check both read; a cached file that has
        // meanwhile gone fails to open and counts as a failure.
        stored =
            file.open(QIODevice::ReadWrite) &&
            file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    } else if (reply->error() == QNetworkReply::NoError && status == 200) {
        QByteArray body = reply->readAll();
        // A non-PNG body or a folder that cannot be made counts as a failure. The ETag is written
        // only after the tile, and a reply without one removes the old ETag file, so an outdated
        // tag is not sent for the new file.
        if (is_png(body) && QDir().mkpath(QFileInfo(path).path()) && save_file(path, body)) {
            stored = true;
            QByteArray etag = reply->rawHeader("ETag");
            if (etag.isEmpty())
                QFile::remove(etag_path(path));
            else
                save_file(etag_path(path), etag);
        }
    }
    if (stored) {
        if (arrived_)
            arrived_(tile);
    } else {
        // Left as a gap, and asked for again after a while.
        failed_at_[key_of(tile)] = now_ms();
    }
    pump();
}

}  // namespace kestrun
