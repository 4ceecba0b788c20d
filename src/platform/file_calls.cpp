/*
 * Passes each FileCalls method straight to the POSIX call of the same name and returns its result
 * unchanged, so the default object behaves like the system and a test subclass can override any
 * one call.
 */
#include "platform/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kestrun {

int FileCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t FileCalls::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

int FileCalls::fsync(int fd) {
    return ::fsync(fd);
}

int FileCalls::close(int fd) {
    return ::close(fd);
}

int FileCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileCalls::unlink(const char* path) {
    return ::unlink(path);
}

FileCalls& system_file_calls() {
    // One object for the process, made on first use; initialisation of a function-local static is
    // thread-safe in C++11 and later.
    static FileCalls calls;
    return calls;
}

}  // namespace kestrun
