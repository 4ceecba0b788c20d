#include "scratch_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kestrun::fuzz {
namespace {

// A memory file system where there is one: the writers flush every file to disk, which on a disk
// costs the fuzzer most of its speed.
std::string base_folder() {
    if (::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = base_folder() + "/kestrun-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("kestrun fuzz: cannot make a scratch folder");
            std::abort();
        }
        path_ = pattern;
        ::setenv("KESTRUN_PROGRAM_DIR", path_.c_str(), 1);
        ::setenv("KESTRUN_REGISTRY", (path_ + "/registry.ini").c_str(), 1);
        // The settings load creates the default data folder below these.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            ::setenv(name, path_.c_str(), 1);
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

ScratchFolder& folder() {
    static ScratchFolder instance;
    return instance;
}

}  // namespace

const std::string& scratch_folder() {
    return folder().path();
}

void clear_scratch_folder() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_folder(), error))
        std::filesystem::remove_all(entry.path(), error);
}

std::string write_scratch_file(const std::string& name, const uint8_t* data, std::size_t size) {
    std::string path = scratch_folder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return {};
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return {};
    return path;
}

}  // namespace kestrun::fuzz
