#include "support.h"

#include <sys/stat.h>
#include <unistd.h>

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
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoul(line.substr(6)) * 1024;
    }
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
    static TempLibrary library;
    return library.path;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace kestrun::bench
