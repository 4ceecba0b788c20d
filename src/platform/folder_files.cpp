/*
 * Wraps one folder's descriptor so that listing, stat and reads all go through the *at calls
 * relative to it. Each OpenFolder owns its descriptor and closes it on reopen or destruction.
 * entries() classifies names from the listing's d_type and falls back to stat only for links and
 * unknown kinds. stamp() and read_start() then work on those names without building full paths.
 */
#include "platform/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kestrun {

OpenFolder::~OpenFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool OpenFolder::open(const std::string& path) {
    // Reopening closes the old descriptor first; on failure the object is left closed.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd_ >= 0;
}

bool OpenFolder::open_child(const OpenFolder& parent, const std::string& name) {
    if (fd_ >= 0)
        ::close(fd_);
    // A closed parent gives a closed child without any system call.
    fd_ = parent.fd_ < 0 ? -1
                         : ::openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd_ >= 0;
}

std::vector<FolderEntry> OpenFolder::entries() const {
    std::vector<FolderEntry> out;
    if (fd_ < 0)
        return out;
    // The listing consumes its descriptor; a duplicate keeps this one for the reads.
    int listing_fd = ::dup(fd_);
    if (listing_fd < 0)
        return out;
    DIR* dir = ::fdopendir(listing_fd);
    if (!dir) {
        ::close(listing_fd);
        return out;
    }
    ::rewinddir(dir);
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry item;
        item.name = std::string(name);
        unsigned char type = entry->d_type;
        // Links and unknown kinds are resolved with fstatat, which follows links: a link to a
        // folder counts as a folder, while a broken link or anything that is neither a folder nor
        // a regular file ends with both flags false.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {};
            if (::fstatat(fd_, entry->d_name, &st, 0) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        item.is_folder = type == DT_DIR;
        item.is_regular = type == DT_REG;
        out.push_back(std::move(item));
    }
    ::closedir(dir);
    return out;
}

bool OpenFolder::stamp(const std::string& name, FileStamp& out) const {
    struct stat st {};
    // Links are followed, so the stamp is that of the file named; anything but a regular file
    // gives false and leaves out untouched.
    if (fd_ < 0 || ::fstatat(fd_, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.inode = static_cast<uint64_t>(st.st_ino);
    // Seconds and nanoseconds combine into one count: 2 s and 5 ns give 2000000005.
    out.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    out.size = static_cast<uint64_t>(st.st_size);
    return true;
}

long OpenFolder::read_start(const std::string& name, uint8_t* out, std::size_t size) const {
    if (fd_ < 0)
        return -1;
    // Non-blocking, so that a pipe put in place of a listed file never stalls the read.
    int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, out + got, size - got);
        // An interrupted read is retried, and short reads are continued until size bytes are in or
        // the file ends.
        if (n < 0 && errno == EINTR)
            continue;
        // A pipe with nothing to read fails here with EAGAIN because of O_NONBLOCK, and the call
        // returns -1.
        if (n < 0) {
            ::close(fd);
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return static_cast<long>(got);
}

}  // namespace kestrun
