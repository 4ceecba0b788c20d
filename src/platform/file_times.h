#pragma once

#include <cstdint>
#include <string>

// When a file was last written, and the clock those times are read against.
namespace kestrun {

// Seconds since 1970 of the file's last change; -1 when it cannot be read.
int file_modified_time(const std::string& path, int64_t& seconds);
// Marks the file as written now (a tile the server confirmed unchanged); -1 on failure.
int touch_file(const std::string& path);
// Seconds since 1970 now.
int64_t wall_clock_seconds();
// Makes the folder and its parents; 0 when it exists afterwards.
int make_folders(const std::string& path);

}  // namespace kestrun
