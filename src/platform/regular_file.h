#pragma once

#include <cstdint>
#include <string>

// Opening files for reading and finding what a write would replace. Readers accept regular files
// only: a named pipe, a device or a link to an endless stream would block a reader or grow its
// memory without limit.
namespace kestrun {

constexpr int kOpenMissing = -1;     // cannot be opened (missing, no permission)
constexpr int kOpenNotRegular = -2;  // a folder, a pipe, a device, a socket
constexpr int kOpenTooLarge = -3;    // larger than the reader's bound

// Opens `path` read-only (close-on-exec) when it is a regular file of at most `max_bytes`.
// Returns the descriptor and its size, or one of the codes above. Never blocks on a pipe.
int open_regular_file(const std::string& path, uint64_t max_bytes, uint64_t& size);

// 0 when open_regular_file would open `path`, else its code; nothing stays open.
int check_regular_file(const std::string& path, uint64_t max_bytes);

enum class WriteTarget {
    kAbsent,       // nothing there yet: a new file is made
    kRegularFile,  // an existing file is replaced
    kNotRegular,   // a folder, a pipe, a device or a socket: refused
    kUnreachable,  // a loop of symbolic links, or a folder on the way cannot be read
};

// Follows symbolic links from `path` to the name a write should replace, so that the link stays
// and the file it names gets the new content. `resolved` is that name.
WriteTarget resolve_write_target(const std::string& path, std::string& resolved);

// True when both paths name one existing file (same device and inode, links followed).
bool is_same_file(const std::string& a, const std::string& b);

}  // namespace kestrun
