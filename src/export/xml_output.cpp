/*
 * XmlOutput gathers text in one fixed chunk. room() flushes the chunk to the file writer when the
 * requested size no longer fits and returns the free space; a caller writes there and hands the
 * end pointer to done(). raw() cuts long text into pieces of at most kMaxRoom bytes, so each piece
 * fits after a flush. commit() flushes what remains and then commits the file writer. The free
 * put_* functions write into room() without checking space and return the end of what they wrote.
 */
#include "export/xml_output.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "export/kml_text.h"

namespace kestrun {
namespace {

// Writes exactly `width` digits, zero-padded, and drops higher digits: 7 at width 2 gives "07".
// The buffer allows widths up to 12.
void append_digits(std::string& out, unsigned value, int width) {
    char digits[12];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

void append_utc_time(std::string& out, int64_t seconds, int hundredths) {
    // Whole days first, so a time before 2000 is no special case.
    int64_t days = seconds / 86400;
    // Floor division: -1 s gives day -1 and 86399 s, which is 1999-12-31T23:59:59Z.
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date of a day count (days since 1970-01-01), after Howard Hinnant's algorithm.
    const int64_t z = days + 10957 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    append_digits(out, static_cast<unsigned>(year), 4);
    out += '-';
    append_digits(out, static_cast<unsigned>(month), 2);
    out += '-';
    append_digits(out, static_cast<unsigned>(day), 2);
    out += 'T';
    append_digits(out, static_cast<unsigned>(rest / 3600), 2);
    out += ':';
    append_digits(out, static_cast<unsigned>(rest / 60 % 60), 2);
    out += ':';
    append_digits(out, static_cast<unsigned>(rest % 60), 2);
    // A fraction of 0 or less prints nothing, and values of 100 or more wrap by % 100.
    if (hundredths > 0) {
        out += '.';
        append_digits(out, static_cast<unsigned>(hundredths % 100), 2);
    }
    out += 'Z';
}

}  // namespace

std::string utc_time_text(int64_t seconds, int hundredths) {
    std::string out;
    append_utc_time(out, seconds, hundredths);
    return out;
}

bool XmlOutput::commit() {
    flush();
    return file_.commit();
}

void XmlOutput::flush() {
    // A failed write is not checked here; the file writer remembers it, and commit() then returns
    // false.
    if (used_ != 0)
        file_.write(chunk_.data(), used_);
    used_ = 0;
}

XmlOutput& XmlOutput::raw(std::string_view text) {
    while (!text.empty()) {
        // A piece of kMaxRoom is far below the chunk size, so it always fits once the chunk has
        // been flushed.
        const std::size_t piece = std::min(text.size(), kMaxRoom);
        done(put(room(piece), text.substr(0, piece)));
        text.remove_prefix(piece);
    }
    return *this;
}

XmlOutput& XmlOutput::text(std::string_view text) {
    return raw(xml_text(text));
}

XmlOutput& XmlOutput::integer(int64_t value) {
    // 24 bytes hold any int64 in decimal, sign included.
    done(put_integer(room(24), value));
    return *this;
}

XmlOutput& XmlOutput::fixed(double value, int decimals) {
    char* at = room(64);
    done(std::to_chars(at, at + 64, value, std::chars_format::fixed, decimals).ptr);
    return *this;
}

XmlOutput& XmlOutput::utc_time(int64_t seconds, int hundredths) {
    const std::string text = utc_time_text(seconds, hundredths);
    return raw(text);
}

XmlOutput& XmlOutput::element(std::string_view name, std::string_view text) {
    // The name goes out unescaped; only the text is escaped.
    raw("<").raw(name).raw(">").raw(xml_text(text)).raw("</").raw(name).raw(">");
    return *this;
}

char* put_integer(char* at, int64_t value) {
    return std::to_chars(at, at + 24, value).ptr;
}

char* put_degrees(char* at, int32_t value) {
    // Integer arithmetic: ten decimal digits of a 32-bit value never pass through a double.
    int64_t v = value;
    if (v < 0) {
        *at++ = '-';
        v = -v;
    }
    at = std::to_chars(at, at + 12, v / 10000000).ptr;
    *at++ = '.';
    // Seven digits, two at a time from a table.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    auto fraction = static_cast<unsigned>(v % 10000000);
    // The last fraction digit is written alone, then three pairs fill positions 4-5, 2-3 and 0-1.
    at[6] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
    for (int i = 4; i >= 0; i -= 2) {
        std::memcpy(at + i, kPairs + 2 * (fraction % 100), 2);
        fraction /= 100;
    }
    return at + 7;
}

char* put_tenths(char* at, uint64_t tenths) {
    // 12345 tenths become "1234.5".
    at = std::to_chars(at, at + 24, tenths / 10).ptr;
    *at++ = '.';
    *at++ = static_cast<char>('0' + tenths % 10);
    return at;
}

char* put_point_time(char* at, const TrackPoint& p) {
    // The stored year is an offset from 2000, and each other field is written as exactly two
    // digits, so the text is always 20 characters long with no fraction.
    const unsigned year = 2000u + p.year();
    const unsigned fields[] = {p.month(), p.day(), p.hour(), p.minute(), p.second()};
    static constexpr char kSeparators[] = {'-', 'T', ':', ':', 'Z'};
    at[0] = static_cast<char>('0' + year / 1000);
    at[1] = static_cast<char>('0' + year / 100 % 10);
    at[2] = static_cast<char>('0' + year / 10 % 10);
    at[3] = static_cast<char>('0' + year % 10);
    at[4] = '-';
    at += 5;
    for (int i = 0; i < 5; ++i) {
        at[0] = static_cast<char>('0' + fields[i] / 10 % 10);
        at[1] = static_cast<char>('0' + fields[i] % 10);
        at[2] = kSeparators[i];
        at += 3;
    }
    return at;
}

}  // namespace kestrun
