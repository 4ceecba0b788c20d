#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bounded, buffered reading of a workout file: every read either delivers all the bytes asked
// for or reports that the file ended, so no record is ever built from missing bytes.
namespace kestrun {

// No real workout file comes near this: a day of one point a second is 2 MB. Anything larger, and
// anything that is not a regular file (a pipe, a device, a link to an endless stream), is refused
// before a byte is read.
constexpr uint64_t kMaxWorkoutFileBytes = 64u << 20;

class RecordReader {
public:
    RecordReader() = default;
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // False when the file is missing, not a regular file or larger than kMaxWorkoutFileBytes.
    bool open(const std::string& path);
    // The same with another bound, for the formats that are read as streams.
    bool open(const std::string& path, uint64_t max_bytes);
    // True when all `size` bytes were read into `out`.
    bool read(void* out, std::size_t size);
    // Reads what the file has of the next `size` bytes; returns how many were read.
    std::size_t read_up_to(void* out, std::size_t size);
    // True when `size` bytes could be skipped.
    bool skip(std::size_t size);
    // Bytes left after the current position (0 when unknown).
    uint64_t remaining() const;
    // True after a read error (not the end of the file).
    bool failed() const { return read_error_; }

private:
    bool fill();

    int fd_ = -1;
    uint64_t file_size_ = 0;
    uint64_t consumed_ = 0;
    static constexpr std::size_t kBufferSize = 1 << 16;
    uint8_t* buffer_ = nullptr;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool read_error_ = false;
};

bool is_directory(const std::string& path);
bool file_exists(const std::string& path);
// Lower-case extension after the last "." of the file name, or empty.
std::string file_extension(const std::string& path);

}  // namespace kestrun
