#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reading many small files of one folder cheaply: the folder is opened once, its entries come
// with their kind from the listing itself, and each file is opened relative to the folder, so a
// library of thousands of workouts costs one open, one read and one close per file.
namespace kestrun {

struct FolderEntry {
    std::string name;
    bool is_folder = false;
    bool is_regular = false;  // false for pipes, devices, sockets and links to them
};

// What tells one version of a file from another without reading it.
struct FileStamp {
    uint64_t inode = 0;
    int64_t modified_ns = 0;
    int64_t changed_ns = 0;  // the status change, which no tool can set back
    uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

class OpenFolder {
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // False when `path` is not a folder that can be read.
    bool open(const std::string& path);
    // A sub-folder of this folder; false when it cannot be read.
    bool open_child(const OpenFolder& parent, const std::string& name);
    bool is_open() const { return fd_ >= 0; }

    // Every entry except "." and "..", in the order of the file system.
    std::vector<FolderEntry> entries() const;
    // The stamp of the regular file `name` (links followed); false when it is none.
    bool stamp(const std::string& name, FileStamp& out) const;
    // Reads the first `size` bytes of the regular file `name` (less when it is shorter).
    // Returns the bytes read, or -1 when it cannot be opened or read.
    long read_start(const std::string& name, uint8_t* out, std::size_t size) const;

private:
    int fd_ = -1;
};

}  // namespace kestrun
