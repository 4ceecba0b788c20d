#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_calls.h"

namespace kestrun {

enum class WriteFailure {
    kNone,
    kNotRegularTarget,  // the target is a folder, a pipe, a device or a socket
    kCannotCreate,      // no temporary file could be made in the target's folder
    kCannotWrite,       // writing, syncing or renaming failed (full disk, size limit)
};

// Writes a file safely: the bytes go to a temporary file in the target's folder, which is flushed
// to disk and renamed over the target only by commit(). Until then, and whenever a step fails, the
// old file stays as it was; a writer destroyed without commit() removes its temporary file.
// A symbolic link is followed: the file it names gets the new content and the link stays. The new
// file keeps the mode and group of the file it replaces; a new file gets what the umask leaves.
// Opening removes the temporary files that killed writers left in the folder.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    explicit AtomicFileWriter(FileCalls& calls) : calls_(&calls) {}
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside `path`; false when it cannot be created.
    bool open(const std::string& path);
    // Buffers and writes; a failure is remembered and makes commit() fail.
    bool write(const void* data, std::size_t size);
    bool write(std::span<const uint8_t> bytes) { return write(bytes.data(), bytes.size()); }
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Flushes, syncs and renames over the target. False (and the target untouched) on any failure.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void discard();

    bool failed() const { return failed_; }
    // Why the last open() or commit() failed.
    WriteFailure failure() const { return failure_; }

private:
    bool flush_buffer();
    bool write_all(const uint8_t* data, std::size_t size);
    bool fail(WriteFailure why);

    FileCalls* calls_ = &system_file_calls();
    WriteFailure failure_ = WriteFailure::kNone;
    std::string target_;
    std::string temp_path_;
    int fd_ = -1;
    bool failed_ = false;
    std::size_t used_ = 0;
    static constexpr std::size_t kBufferSize = 1 << 16;
    uint8_t* buffer_ = nullptr;
};

// Whole-file convenience: 0 written, -1 the file could not be written (the old one stays).
int write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);
int write_file_atomically(const std::string& path, std::string_view text);

// Reads a whole regular file of at most `max_bytes`. 0 read; -1 cannot open; -2 larger than
// max_bytes, not a regular file, or a read error.
int read_whole_file(const std::string& path, std::string& out, std::size_t max_bytes);

}  // namespace kestrun
