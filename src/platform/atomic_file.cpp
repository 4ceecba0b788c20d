#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/regular_file.h"
#include "platform/temporary_files.h"

namespace kestrun {

namespace {

std::string folder_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A write past the file-size limit would otherwise end the process without a word; ignored, the
// write fails with EFBIG and is reported and cleaned up like a full disk. Checked at every open,
// so a handler the program installs stays and a reset disposition is caught again.
void ignore_file_size_signal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

// The replaced file's owner, group and mode carry over where the process may set them.
void keep_ownership_and_mode(int fd, const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    ::fchmod(fd, st.st_mode & 07777);
}

constexpr int kNameAttempts = 100;

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    discard();
    delete[] buffer_;
}

bool AtomicFileWriter::fail(WriteFailure why) {
    failed_ = true;
    if (failure_ == WriteFailure::kNone)
        failure_ = why;
    return false;
}

bool AtomicFileWriter::open(const std::string& path) {
    discard();
    failed_ = false;
    failure_ = WriteFailure::kNone;
    used_ = 0;
    if (path.empty())
        return fail(WriteFailure::kCannotCreate);
    ignore_file_size_signal();
    WriteTarget kind = resolve_write_target(path, target_);
    if (kind == WriteTarget::kNotRegular)
        return fail(WriteFailure::kNotRegularTarget);
    if (kind == WriteTarget::kUnreachable)
        return fail(WriteFailure::kCannotCreate);
    const std::string folder = folder_of(target_);
    remove_stale_temporary_files(folder);
    // The temporary file lives in the target's folder, so the rename stays within one file
    // system. Mode 0666 lets the umask (and the folder's default rights) decide, as for any
    // new file.
    for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
        std::string name = folder + "/" + make_temporary_file_name();
        fd_ = calls_->open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            temp_path_ = name;
        else if (errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        return fail(WriteFailure::kCannotCreate);
    // The lock tells other processes cleaning the folder that this file is in use.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    if (kind == WriteTarget::kRegularFile)
        keep_ownership_and_mode(fd_, target_);
    if (!buffer_)
        buffer_ = new uint8_t[kBufferSize];
    return true;
}

bool AtomicFileWriter::write_all(const uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = calls_->write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(WriteFailure::kCannotWrite);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::flush_buffer() {
    if (used_ == 0)
        return !failed_;
    if (!failed_)
        write_all(buffer_, used_);
    used_ = 0;
    return !failed_;
}

bool AtomicFileWriter::write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_)
        return fail(WriteFailure::kCannotWrite);
    auto bytes = static_cast<const uint8_t*>(data);
    if (used_ + size > kBufferSize) {
        if (!flush_buffer())
            return false;
        if (size >= kBufferSize)
            return write_all(bytes, size);
    }
    std::memcpy(buffer_ + used_, bytes, size);
    used_ += size;
    return true;
}

bool AtomicFileWriter::commit() {
    if (fd_ < 0)
        return fail(WriteFailure::kCannotWrite);
    // Order matters: the content is on disk before the name points at it, and the folder is
    // synced after the rename so that the new name survives a power loss.
    bool ok = flush_buffer() && calls_->fsync(fd_) == 0;
    ok = (calls_->close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok && calls_->rename(temp_path_.c_str(), target_.c_str()) == 0) {
        temp_path_.clear();
        int dir = calls_->open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (dir >= 0) {
            calls_->fsync(dir);
            calls_->close(dir);
        }
        return true;
    }
    fail(WriteFailure::kCannotWrite);
    calls_->unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) {
        calls_->close(fd_);
        fd_ = -1;
    }
    if (!temp_path_.empty()) {
        calls_->unlink(temp_path_.c_str());
        temp_path_.clear();
    }
    used_ = 0;
}

int write_file_atomically(const std::string& path, std::span<const uint8_t> bytes) {
    AtomicFileWriter writer;
    if (!writer.open(path))
        return -1;
    writer.write(bytes);
    return writer.commit() ? 0 : -1;
}

int write_file_atomically(const std::string& path, std::string_view text) {
    return write_file_atomically(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int read_whole_file(const std::string& path, std::string& out, std::size_t max_bytes) {
    out.clear();
    uint64_t size = 0;
    int fd = open_regular_file(path, max_bytes, size);
    if (fd == kOpenMissing)
        return -1;
    if (fd < 0)
        return -2;
    out.reserve(static_cast<std::size_t>(size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return -2;
        }
        if (n == 0)
            break;
        // A file that grows while it is read still stops at the bound.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            ::close(fd);
            return -2;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

}  // namespace kestrun
