#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

// An XML document streamed into a file through the safe writer: text is gathered in a chunk and
// handed on whenever the chunk is full, so a track of a million points never sits in memory as
// text. Numbers are written with the C++ conversions, never in the user's locale.
namespace kestrun {

class XmlOutput {
public:
    bool open(const std::string& path) { return file_.open(path); }
    // Writes what is left and replaces the target; false (and the target untouched) on failure.
    bool commit();

    XmlOutput& raw(std::string_view text) {
        chunk_.append(text);
        flush_when_full();
        return *this;
    }
    // Element text or attribute value: escaped, invalid characters replaced.
    XmlOutput& text(std::string_view text);
    XmlOutput& integer(int64_t value);
    // Fixed notation with `decimals` digits after the point.
    XmlOutput& fixed(double value, int decimals);
    // Degrees x 10,000,000 as degrees with seven decimals, exactly.
    XmlOutput& degrees(int32_t value);
    // "YYYY-MM-DDThh:mm:ssZ" for `seconds` after 2000-01-01 UTC; ".hh" is added before the "Z"
    // when `hundredths` is not 0.
    XmlOutput& utc_time(int64_t seconds, int hundredths = 0);
    // <name>text</name>, escaped.
    XmlOutput& element(std::string_view name, std::string_view text);

private:
    void flush_when_full();

    AtomicFileWriter file_;
    std::string chunk_;
};

// "YYYY-MM-DDThh:mm:ssZ" of seconds after 2000-01-01 UTC, as XmlOutput writes it.
std::string utc_time_text(int64_t seconds, int hundredths = 0);

}  // namespace kestrun
