/*
 * Thin wrappers over stat, utime, time and mkdir that turn the system's results into 0 or -1 and a
 * count of seconds.
 */
#include "platform/file_times.h"

#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <ctime>

namespace kestrun {

int file_modified_time(const std::string& path, int64_t& seconds) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    seconds = static_cast<int64_t>(info.st_mtime);
    return 0;
}

int touch_file(const std::string& path) {
    // A null times argument sets both the access and the modification time to now.
    return ::utime(path.c_str(), nullptr) == 0 ? 0 : -1;
}

int64_t wall_clock_seconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

int make_folders(const std::string& path) {
    // Creates each prefix in turn, "/a" and then "/a/b" for "/a/b"; the search starts at index 1
    // so an absolute path never asks mkdir for an empty name.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        // An existing entry is accepted here whatever its kind; the final stat decides whether the
        // whole path is a folder.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : -1;
}

}  // namespace kestrun
