/*
 * Benchmark helpers: peak memory read and reset through /proc, one temporary data library for the
 * whole process, a timed durable write, a whole-file read, and the short-mode switches.
 * temp_library makes its folder on the first call and points library_state at it, while short_mode
 * reads the environment once and iterations and min_seconds follow it.
 */
#include "support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/library_state.h"

namespace kestrun::bench {

std::size_t peak_resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A prefix test; stoul skips the spaces after "VmHWM:" and stops at " kB", so "VmHWM:
        // 2048 kB" gives 2048 * 1024 = 2097152 bytes.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoul(line.substr(6)) * 1024;
    }
    // Reached when the file cannot be read or has no VmHWM line.
    return 0;
}

void reset_peak_resident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

namespace {

struct TempLibrary {
    std::string path;
    TempLibrary() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrun-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        LibraryPaths paths;
        paths.data_path = path;
        library_state().set_paths(paths);
        std::filesystem::create_directories(library_state().workout_folder());
    }
    ~TempLibrary() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& temp_library() {
    // Made once on the first call; its destructor removes the folder at program exit.
    static TempLibrary library;
    return library.path;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double durable_write_ms(const std::string& bytes, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A failed or zero-length write stops the loop, leaving done short, so the fsync below is
        // skipped and -1 is returned.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool synced = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(temporary.c_str(), path.c_str()) != 0)
        return -1;
    // Everything before the last '/'; for "/x" that is empty, hence the root below.
    const std::string folder = path.substr(0, path.rfind('/'));
    const int dir =
        ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        return -1;
    ::close(dir);
    return milliseconds_since(start);
}

std::string read_file(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        // Sized from fstat, then trimmed to what was actually read if the file shrank or a read
        // failed.
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

bool short_mode() {
    static const bool on = std::getenv("KESTRUN_BENCH_SHORT") != nullptr;
    return on;
}

int iterations(int full) {
    return short_mode() ? 1 : full;
}

double min_seconds(double full) {
    // A minimum time this small lets the benchmark stop after its first iteration.
    return short_mode() ? 1e-9 : full;
}

}  // namespace kestrun::bench
