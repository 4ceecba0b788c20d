/*
 * Each accepted socket gets a readyRead handler that buffers bytes until a blank line ends a
 * request head, records the path and headers, then answers, holds or ignores the request. open_
 * rises when a request is recorded and falls only when it is answered, so most_open_ is the peak
 * number awaiting a reply; silent requests never lower it.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVector>

// A tile server on 127.0.0.1 for the tests: "/ok/..." answers with a picture and an ETag (304 when
// the request names that ETag), "/missing/..." with 404, "/silent/..." never answers, and while
// `hold` is set answers wait until release(). It counts the requests open at once.
namespace kestrun::testing {

struct SeenRequest {
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
};

class TileServer : public QObject {
public:
    explicit TileServer(QByteArray picture) : picture_(std::move(picture)) {
        // Listens on a free loopback port; address() reads that port back, so tests never fix one.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, since one signal may stand for several.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QString address(const char* kind) const {
        return QStringLiteral("http://127.0.0.1:%1/%2/{z}/{x}/{y}.png")
            .arg(server_.serverPort())
            .arg(QLatin1String(kind));
    }

    const QVector<SeenRequest>& seen() const { return seen_; }
    int most_open() const { return most_open_; }
    bool hold = false;
    QByteArray etag = "\"v1\"";

    void release() {
        hold = false;
        // held_ is copied and cleared before answering, so it is empty when the answers go out.
        auto waiting = held_;
        held_.clear();
        for (auto& [socket, path] : waiting)
            answer(socket, path);
    }

private:
    void read(QTcpSocket* socket) {
        // Bytes are appended per socket so a head split across reads is joined; only the head is
        // parsed and removed, and any request body is not read.
        buffers_[socket] += socket->readAll();
        QByteArray& buffer = buffers_[socket];
        int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Split on newline alone; trimmed() drops the carriage return. The path is the second word
        // of the request line, so GET /ok/3/4/2.png HTTP/1.1 gives /ok/3/4/2.png.
        QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        SeenRequest request;
        request.path = lines.value(0).split(' ').value(1);
        for (int i = 1; i < lines.size(); ++i) {
            int colon = lines[i].indexOf(':');
            // colon > 0 skips lines with no name; names are lower-cased so lookups such as
            // if-none-match match whatever case the client sent.
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        seen_.push_back(request);
        ++open_;
        most_open_ = std::max(most_open_, open_);
        if (request.path.startsWith("/silent/"))
            return;
        if (hold) {
            held_.push_back({socket, request});
            return;
        }
        answer(socket, request);
    }

    void answer(QTcpSocket* socket, const SeenRequest& request) {
        --open_;
        QByteArray head;
        QByteArray body;
        if (request.path.startsWith("/missing/")) {
            head = "HTTP/1.1 404 Not Found\r\n";
            body = "no such tile";
        } else if (request.headers.value("if-none-match") == etag) {
            head = "HTTP/1.1 304 Not Modified\r\nETag: " + etag + "\r\n";
        } else {
            head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nETag: " + etag + "\r\n";
            body = picture_;
        }
        // Content-Length is always sent, 0 for a 304, so the client knows where each answer ends
        // on a connection left open.
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        socket->write(head + body);
        socket->flush();
    }

    QTcpServer server_;
    QByteArray picture_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    QVector<QPair<QTcpSocket*, SeenRequest>> held_;
    QVector<SeenRequest> seen_;
    int open_ = 0;
    int most_open_ = 0;
};

}  // namespace kestrun::testing
