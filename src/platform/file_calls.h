#pragma once

#include <sys/types.h>

#include <cstddef>

namespace kestrun {

// The system calls the safe writer makes, behind one small interface so that tests can record
// their order or make one of them fail. The default object passes each call to the system.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
};

// The calls of the running system.
FileCalls& system_file_calls();

}  // namespace kestrun
