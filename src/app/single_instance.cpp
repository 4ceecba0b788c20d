#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include "settings/settings_ini.h"

namespace kestrun {

namespace {

constexpr char kComeForward[] = "come-forward\n";

// Instances of different program folders keep different settings, so each folder has its own
// lock; the user id keeps users apart on a shared temporary folder.
QString instance_key() {
    const QByteArray folder = QByteArray::fromStdString(settings_file_path());
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("%1-%2").arg(getuid()).arg(QString::fromLatin1(hash.left(12)));
}

QString runtime_folder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    server_.close();
    if (lock_fd_ >= 0)
        close(lock_fd_);
}

QString SingleInstance::lock_file_path() {
    return runtime_folder() + QStringLiteral("/Kestrun_INSTANCE-") + instance_key() +
           QStringLiteral(".lock");
}

QString SingleInstance::server_name() {
    return runtime_folder() + QStringLiteral("/WATCH_30591-") + instance_key();
}

bool SingleInstance::acquire() {
    if (lock_fd_ < 0) {
        lock_fd_ =
            open(lock_file_path().toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    // A lock file that cannot be made leaves nothing to share: this start runs on its own.
    if (lock_fd_ < 0)
        return true;
    return flock(lock_fd_, LOCK_EX | LOCK_NB) == 0;
}

bool SingleInstance::ask_first_to_come_forward() {
    QLocalSocket socket;
    socket.connectToServer(server_name());
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(kComeForward);
    if (!socket.waitForBytesWritten(2000))
        return false;
    // The first instance answers once it has brought its window forward.
    socket.waitForReadyRead(2000);
    return true;
}

void SingleInstance::listen(std::function<void()> come_forward) {
    come_forward_ = std::move(come_forward);
    QLocalServer::removeServer(server_name());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(server_name());
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->readAll().contains("come-forward"))
                    return;
                if (come_forward_)
                    come_forward_();
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
}

}  // namespace kestrun
