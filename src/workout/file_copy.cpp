/*
 * Copies a file in 64 KiB chunks from a RecordReader into an AtomicFileWriter. It checks for the
 * same file and for an existing target before reading, and checks the target again before the
 * commit.
 */
#include "workout/file_copy.h"

#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "workout/record_io.h"

namespace kestrun {

int copy_file_safely(const std::string& from, const std::string& to, bool replace) {
    std::error_code ec;
    if (is_same_file(from, to))
        return kCopySameFile;
    // symlink_status counts a link at `to` as existing even when the link points nowhere.
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
        return kCopyTargetExists;
    RecordReader source;
    if (!source.open(from))
        return kCopyCannotRead;
    AtomicFileWriter writer;
    if (!writer.open(to))
        return kCopyCannotWrite;
    uint8_t buffer[1 << 16];
    while (std::size_t n = source.read_up_to(buffer, sizeof buffer)) {
        if (!writer.write(buffer, n))
            return kCopyCannotWrite;
    }
    // A zero-length read ends the loop both at the end of the file and on an error, so failed()
    // tells the two apart.
    if (source.failed())
        return kCopyCannotRead;
    // A target that appeared meanwhile is still not replaced.
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
        return kCopyTargetExists;
    return writer.commit() ? kCopyOk : kCopyCannotWrite;
}

}  // namespace kestrun
