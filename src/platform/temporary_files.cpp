/*
 * Names, recognizes and cleans up the safe writer's temporary files. Each name carries the writing
 * process's id, which owner_of reads back. remove_stale_temporary_files removes a file only when
 * that process no longer exists and it can take an exclusive, non-blocking flock on the file, so a
 * file still locked by a writer stays.
 */
#include "platform/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>

namespace kestrun {

namespace {

constexpr std::string_view kPrefix = ".kestrun-";
constexpr std::string_view kSuffix = ".tmp";

bool all_digits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The process id in a temporary file's name, or 0.
long owner_of(std::string_view name) {
    // Expects the prefix and suffix to be present; is_temporary_file_name checks them before
    // calling this.
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kSuffix.size());
    auto dash = name.find('-');
    // The id must be 1 to 9 digits before the first dash, so it fits in a long:
    // ".kestrun-123-ab.tmp" gives 123, and ".kestrun-x1-ab.tmp" gives 0.
    if (dash == std::string_view::npos || dash > 9 || !all_digits(name.substr(0, dash)))
        return 0;
    long pid = 0;
    for (char c : name.substr(0, dash))
        pid = pid * 10 + (c - '0');
    return pid;
}

bool process_is_gone(long pid) {
    // Signal 0 only probes. ESRCH means no such process, while a denied probe of a live process
    // belonging to another user counts as not gone.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

bool is_temporary_file_name(std::string_view name) {
    // The length check leaves at least one character between prefix and suffix, so owner_of's cuts
    // stay inside the name.
    return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix) && owner_of(name) > 0;
}

std::string make_temporary_file_name() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The counter is atomic, so concurrent calls in one process get different values; the pid in
    // the name tells processes apart.
    static std::atomic<uint64_t> counter{std::random_device{}()};
    uint64_t value = counter.fetch_add(0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    std::string name(kPrefix);
    name += std::to_string(::getpid());
    name += '-';
    for (int i = 0; i < 8; ++i) {
        // Eight base-62 letters, taken from the low digits of value.
        name += kLetters[value % 62];
        value /= 62;
    }
    name += kSuffix;
    return name;
}

int remove_stale_temporary_files(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        // Files of this process are in use; a live process's files are its own. A process in
        // another namespace looks gone, but holds its lock.
        if (!is_temporary_file_name(name) || !process_is_gone(owner_of(name)))
            continue;
        std::string path = (folder.empty() ? std::string(".") : folder) + "/" + std::string(name);
        // O_NOFOLLOW refuses a link that has the temporary name, and O_NONBLOCK keeps a pipe from
        // blocking the open.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // If another process holds the lock, flock fails at once and the file stays. The unlink
        // happens only while this process holds the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

}  // namespace kestrun
