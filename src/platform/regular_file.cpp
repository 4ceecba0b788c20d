/*
 * Opens files for reading only when they are regular and within a size bound, and follows symbolic
 * links to find the name a write should replace. open_regular_file checks the kind and size
 * through the open descriptor, and check_regular_file wraps it for a yes-or-no answer.
 * resolve_write_target walks links one step at a time with lstat and readlink.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kestrun {

namespace {

constexpr int kMaxLinkSteps = 40;  // the system's own limit on links in one lookup

// Returns the folder with its trailing slash, so "a/b/c" gives "a/b/" and a bare name gives empty;
// a relative link target then joins by plain concatenation.
std::string folder_part(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

}  // namespace

int open_regular_file(const std::string& path, uint64_t max_bytes, uint64_t& size) {
    size = 0;
    // Non-blocking, so that opening a pipe nobody writes to returns at once; the check below
    // then refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return kOpenMissing;
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file checked is the one that was
    // opened even if the path changes in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kOpenNotRegular;
    }
    if (static_cast<uint64_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return kOpenTooLarge;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

int check_regular_file(const std::string& path, uint64_t max_bytes) {
    uint64_t size = 0;
    int fd = open_regular_file(path, max_bytes, size);
    if (fd < 0)
        return fd;
    ::close(fd);
    return 0;
}

WriteTarget resolve_write_target(const std::string& path, std::string& resolved) {
    resolved = path;
    for (int step = 0; step < kMaxLinkSteps; ++step) {
        struct stat st {};
        // lstat does not follow links, so each step sees exactly one link. A missing final name is
        // kAbsent, and any other error, such as a folder that cannot be read, is kUnreachable.
        if (::lstat(resolved.c_str(), &st) != 0)
            return errno == ENOENT ? WriteTarget::kAbsent : WriteTarget::kUnreachable;
        if (S_ISREG(st.st_mode))
            return WriteTarget::kRegularFile;
        if (!S_ISLNK(st.st_mode))
            return WriteTarget::kNotRegular;
        // A link's st_size is the length of its target; a size of 0 falls back to 4096 bytes.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
        ssize_t n = ::readlink(resolved.c_str(), link.data(), link.size());
        if (n <= 0)
            return WriteTarget::kUnreachable;
        link.resize(static_cast<std::size_t>(n));
        // A relative target is taken from the link's own folder, so "/etc/k.ini" pointing to
        // "real/k.ini" continues at "/etc/real/k.ini".
        resolved = link.front() == '/' ? link : folder_part(resolved) + link;
    }
    // More links than kMaxLinkSteps are treated as a loop.
    return WriteTarget::kUnreachable;
}

bool is_same_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace kestrun
