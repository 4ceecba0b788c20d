#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cstring>
#include <string>

#include "settings/language.h"
#include "settings/settings_ini.h"
#include "ui/prompter.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {

constexpr char kComeForward[] = "come-forward\n";
constexpr int kAnswerWaitMs = 2000;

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

bool socket_address(sockaddr_un& address) {
    const QByteArray path = SingleInstance::server_name().toLocal8Bit();
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// Waits for `events` on `fd` up to the time limit.
bool wait_for(int fd, short events, int timeout_ms) {
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (server_fd_ >= 0) {
        close(server_fd_);
        unlink(server_name().toLocal8Bit().constData());
    }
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
    // A lock file that cannot be made leaves nothing to share: this start runs on its own, and
    // does not listen, since it cannot tell a stale socket from a running instance's.
    if (lock_fd_ < 0)
        return true;
    holds_lock_ = holds_lock_ || flock(lock_fd_, LOCK_EX | LOCK_NB) == 0;
    return holds_lock_;
}

bool SingleInstance::ask_first_to_come_forward() {
    sockaddr_un address;
    if (!socket_address(address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, kComeForward, sizeof kComeForward - 1, MSG_NOSIGNAL) > 0 &&
        wait_for(fd, POLLIN, kAnswerWaitMs)) {
        // The first instance answers once it has brought its window forward.
        char answer[8];
        answered = recv(fd, answer, sizeof answer, 0) > 0;
    }
    close(fd);
    return answered;
}

void SingleInstance::listen(std::function<void()> come_forward) {
    come_forward_ = std::move(come_forward);
    if (!holds_lock_)
        return;
    sockaddr_un address;
    if (!socket_address(address))
        return;
    // Only the lock holder gets here, so a socket left by an instance that crashed is stale.
    unlink(address.sun_path);
    server_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server_fd_ < 0)
        return;
    if (bind(server_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server_fd_, 4) != 0) {
        close(server_fd_);
        server_fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(server_fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { answer_one(); });
}

void SingleInstance::answer_one() {
    const int fd = accept4(server_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    char request[32] = {};
    if (wait_for(fd, POLLIN, kAnswerWaitMs) && recv(fd, request, sizeof request - 1, 0) > 0 &&
        std::strncmp(request, kComeForward, sizeof kComeForward - 1) == 0) {
        if (come_forward_)
            come_forward_();
        send(fd, "ok\n", 3, MSG_NOSIGNAL);
    }
    close(fd);
}

void defer_to_running_instance(SingleInstance& instance, Prompter& prompter) {
    if (instance.ask_first_to_come_forward())
        return;
    // Reading the user's language writes nothing, so the running instance's files stay its own.
    std::string user;
    if (read_global_text("Current_User", user) != 0)
        user.clear();
    LoadStartLanguage(user);
    MessagePrompt prompt;
    prompt.caption = GetText(kStrMessage);
    prompt.text = GetText(kStrAlreadyRunningBusy);
    prompt.icon = PromptIcon::Information;
    prompter.message(prompt);
}

}  // namespace kestrun
