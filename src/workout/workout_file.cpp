/*
 * Reads the fixed parts of workout files. detect_header matches the header text to a kind and a
 * version: kind 1 for session summaries, kind 2 for track logs v2.x with the minor number as
 * version, kind 3 for track log v3.0, and 0 for anything else. The version_has_* functions answer
 * from that pair which blocks a file holds, and so where its summary and points start. The file
 * also parses the time-shift bytes of a header and applies them to a summary's start, reads and
 * builds name blocks, parses and formats firmware numbers, and names files after a start time.
 */
#include "workout/workout_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/text_encoding.h"
#include "workout/record_io.h"
#include "workout/value_rules.h"

namespace kestrun {

namespace {

// Bytes that follow the older header texts; with_trailer appends them so those headers are matched
// together with them.
constexpr char kOldTrailer[] = "\x0D\x0A\x1A\xAA\x55\x01\x01";

std::string with_trailer(std::string_view text) {
    return std::string(text) + kOldTrailer;
}

// Six bytes with the second first and the year, less 2000, last.
StoredDateTime shift_time_at(const uint8_t* p) {
    // Stored second, minute, hour, day, month, year - 2000.
    StoredDateTime t;
    t.second = p[0];
    t.minute = p[1];
    t.hour = p[2];
    t.day = p[3];
    t.month = p[4];
    t.year = p[5];
    return t;
}

}  // namespace

// The header holds a "PAT" marker at offset 32, a reference time at 36 and a corrected time at 42.
// These 16 bytes are what renaming carries over to a rewritten file.
HeaderTimeShift parse_header_time_shift(const uint8_t* header) {
    HeaderTimeShift shift;
    shift.marked = std::memcmp(header + 32, "PAT\0", 4) == 0;
    shift.reference_time = shift_time_at(header + 36);
    shift.corrected_time = shift_time_at(header + 42);
    shift.reference_valid = is_valid_shift_time(shift.reference_time);
    shift.corrected_valid = is_valid_shift_time(shift.corrected_time);
    return shift;
}

// Stricter than is_valid_datetime alone: a minute or second of 60 is refused.
bool is_valid_shift_time(const StoredDateTime& t) {
    return is_valid_datetime(t.year, t.month, t.day, t.hour, t.minute, t.second) &&
           t.minute <= 59 && t.second <= 59;
}

StoredDateTime summary_start(const SessionSummary& summary) {
    return StoredDateTime{summary.start_year(), summary.start_month(),  summary.start_day(),
                          summary.start_hour(), summary.start_minute(), summary.start_second()};
}

// The start moves by corrected minus reference. With 10:00:00 and 11:30:00 the delta is 5400 s, so
// a start at 08:15:00 becomes 09:45:00. An invalid shift time, an invalid start or a failed shift
// leaves the start as stored.
StoredDateTime effective_start_time(const SessionSummary& summary, const HeaderTimeShift& shift) {
    StoredDateTime start = summary_start(summary);
    if (!shift.reference_valid || !shift.corrected_valid)
        return start;
    const StoredDateTime& s = start;
    if (!is_valid_datetime(s.year, s.month, s.day, s.hour, s.minute, s.second))
        return start;
    int64_t delta =
        seconds_since_2000(shift.corrected_time) - seconds_since_2000(shift.reference_time);
    auto moved = shift_datetime(start, delta);
    return moved ? *moved : start;
}

void detect_header(const uint8_t* header, int& kind, int& version) {
    // The header text runs up to the first zero byte of the 48 read.
    std::size_t length = 0;
    // A header without any zero byte is taken whole, up to kHeaderSize.
    while (length < kHeaderSize && header[length] != 0)
        ++length;
    std::string_view text(reinterpret_cast<const char*>(header), length);
    auto contains = [&](std::string_view needle) {
        return text.find(needle) != std::string_view::npos;
    };

    kind = 0;
    version = 0;
    // Session summary headers must match exactly, while track log headers only need to contain
    // their text.
    if (text == with_trailer("<< Watch Session Summary v1.0")) {
        kind = 1;
    } else if (text == with_trailer("<< Watch Session Summary v1.1")) {
        kind = 1;
        version = 1;
    } else if (contains(with_trailer("<< Watch Track Log File v2.0"))) {
        kind = 2;
    } else if (contains(with_trailer("<< Watch Track Log File v2.1"))) {
        kind = 2;
        version = 1;
    } else if (contains(with_trailer("<< Watch Track Log File v2.2"))) {
        kind = 2;
        version = 2;
    } else if (contains(kTrackLogV23Text)) {
        kind = 2;
        version = 3;
    } else if (contains(kTrackLogV30Text)) {
        kind = 3;
    }
}

// Returns -1 for an empty path, -2 for any extension but "tkl" and -3 when the file cannot be
// opened. Otherwise it returns 0 even for an unknown header, which leaves kind 0.
int detect_workout_file(const std::string& path, int& kind, int& version) {
    kind = 0;
    version = 0;
    if (path.empty())
        return -1;
    if (file_extension(path) != "tkl")
        return -2;
    RecordReader in;
    if (!in.open(path))
        return -3;
    // Zero-filled, so the header text of a short read ends where the file does.
    uint8_t header[kHeaderSize] = {};
    in.read_up_to(header, kHeaderSize);
    // A short file is detected on the bytes it has; the reader then finds it too short.
    detect_header(header, kind, version);
    return 0;
}

bool version_has_summary(int kind, int version) {
    return (kind == 1 && version == 1) || (kind == 2 && version >= 1 && version <= 3);
}

bool version_has_name_block(int kind, int /*version*/) {
    return kind == 2 || kind == 3;
}

std::size_t name_block_size(int kind, int version) {
    if (!version_has_name_block(kind, version))
        return 0;
    // Long blocks go with UTF-16 names, short blocks with single-byte names.
    return version_has_utf16_name(kind, version) ? kLongNameBlockSize : kShortNameBlockSize;
}

// Only track logs v2.2 and v2.3 carry firmware text.
bool version_has_firmware(int kind, int version) {
    return kind == 2 && (version == 2 || version == 3);
}

bool version_has_utf16_name(int kind, int version) {
    return (kind == 2 && version == 3) || (kind == 3 && version == 0);
}

// Layout: the block size at offset 0, the length field parse_name reads at 4, up to 8 firmware
// bytes at 8, then the name in UTF-16LE from 16, at most kMaxNameUnits units. The rest of the
// block stays zero.
void build_long_name_block(uint8_t* block, std::string_view firmware_text, std::string_view name) {
    std::memset(block, 0, kLongNameBlockSize);
    write_u32_le(block, kLongNameBlockSize);
    write_u32_le(block + 4, 128);
    std::copy_n(firmware_text.begin(), std::min<std::size_t>(firmware_text.size(), 8), block + 8);
    utf8_to_utf16le_bytes(name, block + 16, kMaxNameUnits);
}

// block_size must be at least 16. The name is read from offset 16 of the block.
std::string parse_name(const uint8_t* block, std::size_t block_size, bool utf16) {
    // The length field is the file's word; the name area is the limit.
    std::size_t area = block_size - 16;
    std::size_t length = read_u32_le(block + 4);
    if (length > area)
        length = area;
    if (utf16)
        return utf16le_bytes_to_utf8(block + 16, length);
    std::size_t end = 0;
    // A single-byte name also ends at its first zero.
    while (end < length && block[16 + end] != 0)
        ++end;
    return cp1252_to_utf8(std::string_view(reinterpret_cast<const char*>(block + 16), end));
}

// Numbers in files never follow the user's locale: "1.00" is always one and two zeros.
double parse_firmware_version(const uint8_t* block) {
    // The firmware text is the up to 8 bytes at offset 8, ending at a zero.
    const char* begin = reinterpret_cast<const char*>(block + 8);
    const char* end = begin;
    while (end < begin + 8 && *end != 0)
        ++end;
    // from_chars accepts no leading space or plus, so " +1.05" is trimmed to "1.05" first.
    while (begin < end && (*begin == ' ' || *begin == '+'))
        ++begin;
    double value = 0;
    auto [ptr, error] = std::from_chars(begin, end, value);
    (void)ptr;
    // A text with no number gives 0. A number followed by other characters keeps the number, so
    // "1.05a" gives 1.05.
    return error == std::errc() ? value : 0;
}

// Always two decimals: 1.5 gives "1.50".
std::string format_firmware_version(double version) {
    char text[64];
    auto [ptr, error] =
        std::to_chars(text, text + sizeof text, version, std::chars_format::fixed, 2);
    if (error != std::errc())
        return "0.00";
    return std::string(text, ptr);
}

// 2011-02-07 08:25:50 with "tkl" gives "20110207082550.tkl". The dot comes from the format string.
std::string start_file_name(const StoredDateTime& start, std::string_view extension) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u.", start.year + 2000u,
                  unsigned{start.month}, unsigned{start.day}, unsigned{start.hour},
                  unsigned{start.minute}, unsigned{start.second});
    return std::string(text) + std::string(extension);
}

}  // namespace kestrun
