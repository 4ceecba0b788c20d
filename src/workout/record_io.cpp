/*
 * Wraps a file descriptor with a 64 KiB buffer. open bounds and checks the file, and fill compacts
 * and refills the buffer. read, read_up_to and skip drain the buffer while counting consumed
 * bytes, which remaining compares with the size found at open. Small stat-based path helpers sit
 * beside it.
 */
#include "workout/record_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/regular_file.h"

namespace kestrun {

RecordReader::~RecordReader() {
    if (fd_ >= 0)
        ::close(fd_);
    delete[] buffer_;
}

bool RecordReader::open(const std::string& path) {
    return open(path, kMaxWorkoutFileBytes);
}

bool RecordReader::open(const std::string& path, uint64_t max_bytes) {
    // Reopening closes the old descriptor but keeps the buffer already allocated.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = open_regular_file(path, max_bytes, file_size_);
    if (fd_ < 0)
        return false;
    consumed_ = 0;
    begin_ = end_ = 0;
    if (!buffer_)
        buffer_ = new uint8_t[kBufferSize];
    return true;
}

bool RecordReader::fill() {
    // Moves unread bytes to the front so the whole free tail is available to ::read.
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < kBufferSize) {
        // One successful read is enough, because callers call fill again when the buffer drains;
        // EINTR retries, any other error sets failed(), and 0 means end of file.
        ssize_t n = ::read(fd_, buffer_ + end_, kBufferSize - end_);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            read_error_ = true;
            return false;
        }
        if (n == 0)
            return false;
        end_ += static_cast<std::size_t>(n);
        return true;
    }
    return true;
}

bool RecordReader::read(void* out, std::size_t size) {
    auto* dst = static_cast<uint8_t*>(out);
    while (size > 0) {
        if (begin_ == end_ && !fill())
            return false;
        // take is bounded by both the request and the buffered bytes: asking 100 with 30 buffered
        // copies 30 and loops for a refill.
        std::size_t take = std::min(size, end_ - begin_);
        std::memcpy(dst, buffer_ + begin_, take);
        begin_ += take;
        consumed_ += take;
        dst += take;
        size -= take;
    }
    return true;
}

std::size_t RecordReader::read_up_to(void* out, std::size_t size) {
    auto* dst = static_cast<uint8_t*>(out);
    std::size_t done = 0;
    while (done < size) {
        if (begin_ == end_ && !fill())
            break;
        std::size_t take = std::min(size - done, end_ - begin_);
        std::memcpy(dst + done, buffer_ + begin_, take);
        begin_ += take;
        consumed_ += take;
        done += take;
    }
    return done;
}

bool RecordReader::skip(std::size_t size) {
    while (size > 0) {
        if (begin_ == end_ && !fill())
            return false;
        std::size_t take = std::min(size, end_ - begin_);
        begin_ += take;
        consumed_ += take;
        size -= take;
    }
    return true;
}

uint64_t RecordReader::remaining() const {
    // Guarded so that reading past the size seen at open gives 0 rather than a wrapped value.
    return file_size_ > consumed_ ? file_size_ - consumed_ : 0;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string file_extension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "/a.b/c" gives "" while "/x/run.TKL"
    // gives "tkl"; a trailing dot also gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace kestrun
