/*
 * Serves a simulated device over a Unix seqpacket socket. start binds the socket and runs serve on
 * its own thread; stop wakes and joins that thread, closes the descriptors and removes the socket
 * file, and the destructor calls stop. serve takes one client at a time, passes each packet to the
 * device under mutex_, and sends the answer either at once or from a queue after options_.delay.
 * reports_received reads the device under the same mutex, while unplugged_ and answer_lateness_ns_
 * are updated atomically.
 */
#include "clip_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace kestrun::clipsim {

namespace {

using Clock = std::chrono::steady_clock;

// Creates each parent folder in turn with mode 0700, starting the search at index 1 so a leading
// '/' does not produce an empty name. The last part, the socket itself, is never created, and
// existing folders are accepted. '/run/x/clip.sock' makes '/run' and then '/run/x'.
bool make_folders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool fill_address(const std::string& path, sockaddr_un& address) {
    // sun_path must hold the path plus its terminating null, so a path of exactly sizeof sun_path
    // characters is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

ClipServer::ClipServer(const MemoryImage& image, std::vector<Fault> faults, ServerOptions options)
    : device_(image, std::move(faults)), options_(std::move(options)) {}

ClipServer::~ClipServer() {
    stop();
}

int ClipServer::reports_received() const {
    std::lock_guard lock(mutex_);
    return device_.reports_received();
}

bool ClipServer::start(std::string& error) {
    sockaddr_un address;
    if (!fill_address(options_.socket_path, address)) {
        error = "bad socket path: " + options_.socket_path;
        return false;
    }
    if (!make_folders(options_.socket_path)) {
        error = "cannot create the folder of " + options_.socket_path + ": " + std::strerror(errno);
        return false;
    }
    // A socket file that nobody answers on is left over from an ended clip.
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // If the probe socket cannot be made, the check is skipped and the old file is unlinked
    // anyway.
    if (probe >= 0) {
        const bool taken =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (taken) {
            error = "another clip listens on " + options_.socket_path;
            return false;
        }
    }
    ::unlink(options_.socket_path.c_str());
    listen_fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // On any failure both descriptors are closed and reset to -1, so stop later finds nothing
    // open.
    if (listen_fd_ < 0 || wake_fd_ < 0 ||
        ::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 4) != 0) {
        error = "cannot listen on " + options_.socket_path + ": " + std::strerror(errno);
        if (listen_fd_ >= 0)
            ::close(listen_fd_);
        if (wake_fd_ >= 0)
            ::close(wake_fd_);
        listen_fd_ = wake_fd_ = -1;
        return false;
    }
    // Reset so that stop unlinks the path again after a restart.
    socket_removed_ = false;
    // The thread starts only after listen succeeds. It reads listen_fd_, wake_fd_ and options_
    // without a lock.
    thread_ = std::thread([this] { serve(); });
    return true;
}

void ClipServer::stop() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Writing 1 makes the eventfd readable, which ends serve's loop at its next ppoll. The
        // write is retried only on EINTR.
        while (::write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
    if (wake_fd_ >= 0)
        ::close(wake_fd_);
    listen_fd_ = wake_fd_ = -1;
    remove_socket();
}

// The flag makes the path be unlinked once per run, even though both the unplug branch and stop
// call this.
void ClipServer::remove_socket() {
    if (socket_removed_)
        return;
    ::unlink(options_.socket_path.c_str());
    socket_removed_ = true;
}

void ClipServer::serve() {
    // The device delay is kept to the microsecond, not to the kernel's default timer slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    int client = -1;
    // Answers waiting for their time, in the order they fall due.
    std::multimap<Clock::time_point, std::vector<uint8_t>> due;
    bool listening = true;
    for (;;) {
        // Slot 0 is always the wake eventfd. The client and listening slots are added only when
        // needed, so their indexes are recorded. The listener is polled only while no client is
        // connected, so further connections wait in the backlog of 4.
        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {wake_fd_, POLLIN, 0};
        const nfds_t client_index = count;
        if (client >= 0)
            fds[count++] = {client, POLLIN, 0};
        const nfds_t listen_index = count;
        if (listening && client < 0)
            fds[count++] = {listen_fd_, POLLIN, 0};

        timespec wait{};
        timespec* timeout = nullptr;
        // With answers pending, ppoll waits only until the earliest is due, or not at all if it is
        // already late; otherwise it waits without limit.
        if (!due.empty()) {
            const auto left = std::max(due.begin()->first - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = static_cast<time_t>(ns / 1000000000);
            wait.tv_nsec = static_cast<long>(ns % 1000000000);
            timeout = &wait;
        }
        const int ready = ::ppoll(fds, count, timeout, nullptr);
        if (ready < 0 && errno != EINTR)
            break;
        // Any event on the wake descriptor ends the loop, even with answers still queued.
        if (ready > 0 && fds[0].revents != 0)
            break;

        const auto now = Clock::now();
        // Sends every due answer and adds how late it went out to answer_lateness_ns_. With no
        // client, the answer is dropped but still counted.
        while (!due.empty() && due.begin()->first <= now) {
            answer_lateness_ns_.fetch_add(
                std::chrono::duration_cast<std::chrono::nanoseconds>(now - due.begin()->first)
                    .count());
            if (client >= 0)
                ::send(client, due.begin()->second.data(), due.begin()->second.size(),
                       MSG_NOSIGNAL);
            due.erase(due.begin());
        }
        // A timeout or EINTR has no events to handle.
        if (ready <= 0)
            continue;

        if (client >= 0 && fds[client_index].revents != 0) {
            uint8_t buffer[256];
            // Each recv takes one packet, since seqpacket keeps message boundaries. A packet
            // longer than 256 bytes is cut, and the rest is lost.
            const ssize_t got = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // 0 means the peer closed, and the answers still queued for it are dropped.
            if (got <= 0) {
                // The host closed the clip; the next one may connect.
                ::close(client);
                client = -1;
                due.clear();
                continue;
            }
            ClipAction action;
            {
                std::lock_guard lock(mutex_);
                action = device_.receive(
                    std::span<const uint8_t>(buffer, static_cast<std::size_t>(got)));
            }
            if (action.unplug) {
                // Gone for good before the host can notice: no socket file to open again.
                listening = false;
                remove_socket();
                ::close(listen_fd_);
                listen_fd_ = -1;
                unplugged_.store(true);
                ::close(client);
                client = -1;
                due.clear();
                continue;
            }
            if (!action.answer.empty()) {
                const int copies = options_.answer_twice ? 2 : 1;
                // With no delay, no late flag and an empty queue, the answer goes out at once.
                // Otherwise it is queued, so it cannot overtake answers already waiting.
                if (options_.delay.count() == 0 && !action.late && due.empty()) {
                    for (int i = 0; i < copies; ++i)
                        ::send(client, action.answer.data(), action.answer.size(), MSG_NOSIGNAL);
                    continue;
                }
                // A late answer waits for delay plus late_delay.
                auto when = Clock::now() + options_.delay;
                if (action.late)
                    when += options_.late_delay;
                // Answers due at the same time keep their order.
                for (int i = 0; i < copies; ++i)
                    due.emplace(when, action.answer);
            }
        } else if (listening && client < 0 && listen_index < count &&
                   fds[listen_index].revents != 0) {
            // A failed accept leaves client at -1, so the listener is polled again next time.
            client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        }
    }
    if (client >= 0)
        ::close(client);
}

}  // namespace kestrun::clipsim
