#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "workout/track_point.h"

// An XML document streamed into a file through the safe writer: text is gathered in a chunk and
// handed on whenever the chunk is full, so a track of a million points never sits in memory as
// text. Numbers are written with integer arithmetic or the C++ conversions, never in the user's
// locale. The put_* functions write into room() for the per-point hot paths.
namespace kestrun {

class XmlOutput {
public:
    XmlOutput() : chunk_(kChunkSize) {}
    bool open(const std::string& path) { return file_.open(path); }
    // Writes what is left and replaces the target; false (and the target untouched) on failure.
    bool commit();

    // Room for at least `size` bytes (at most kMaxRoom); done(end) keeps what was written.
    char* room(std::size_t size) {
        if (used_ + size > chunk_.size())
            flush();
        return chunk_.data() + used_;
    }
    void done(char* end) { used_ = static_cast<std::size_t>(end - chunk_.data()); }
    static constexpr std::size_t kMaxRoom = 4096;

    XmlOutput& raw(std::string_view text);
    // Element text or attribute value: escaped, invalid characters replaced.
    XmlOutput& text(std::string_view text);
    XmlOutput& integer(int64_t value);
    // Fixed notation with `decimals` digits after the point.
    XmlOutput& fixed(double value, int decimals);
    // "YYYY-MM-DDThh:mm:ssZ" for `seconds` after 2000-01-01 UTC, ".hh" before the "Z" when
    // `hundredths` is not 0.
    XmlOutput& utc_time(int64_t seconds, int hundredths = 0);
    // <name>text</name>, escaped.
    XmlOutput& element(std::string_view name, std::string_view text);

private:
    // Larger than the safe writer's own buffer, so full chunks go to the file without a copy.
    static constexpr std::size_t kChunkSize = 1 << 18;
    void flush();

    AtomicFileWriter file_;
    std::vector<char> chunk_;
    std::size_t used_ = 0;
};

inline char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}
char* put_integer(char* at, int64_t value);
// Degrees x 10,000,000 as degrees with seven decimals, exactly.
char* put_degrees(char* at, int32_t value);
// A count of tenths (0.1 m) as "123.4".
char* put_tenths(char* at, uint64_t tenths);
// The point's stored date-time (UTC) as "YYYY-MM-DDThh:mm:ssZ".
char* put_point_time(char* at, const TrackPoint& point);

// "YYYY-MM-DDThh:mm:ssZ" of seconds after 2000-01-01 UTC, as XmlOutput writes it.
std::string utc_time_text(int64_t seconds, int hundredths = 0);

}  // namespace kestrun
