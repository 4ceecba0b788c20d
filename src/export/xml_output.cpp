#include "export/xml_output.h"

#include <charconv>
#include <cstdlib>

#include "export/kml_text.h"
#include "workout/stored_datetime.h"

namespace kestrun {
namespace {

constexpr std::size_t kChunkSize = 1 << 16;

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
    if (!chunk_.empty())
        file_.write(chunk_);
    chunk_.clear();
    return file_.commit();
}

void XmlOutput::flush_when_full() {
    if (chunk_.size() < kChunkSize)
        return;
    file_.write(chunk_);
    chunk_.clear();
}

XmlOutput& XmlOutput::text(std::string_view text) {
    return raw(xml_text(text));
}

XmlOutput& XmlOutput::integer(int64_t value) {
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return raw(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

XmlOutput& XmlOutput::fixed(double value, int decimals) {
    char buffer[64];
    auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals)
            .ptr;
    return raw(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

XmlOutput& XmlOutput::degrees(int32_t value) {
    // Integer arithmetic: 10 decimal digits of a 32-bit value never pass through a double.
    char buffer[24];
    char* at = buffer;
    int64_t v = value;
    if (v < 0) {
        *at++ = '-';
        v = -v;
    }
    at = std::to_chars(at, buffer + sizeof buffer, v / 10000000).ptr;
    *at++ = '.';
    std::string fraction;
    append_digits(fraction, static_cast<unsigned>(v % 10000000), 7);
    chunk_.append(buffer, at);
    return raw(fraction);
}

XmlOutput& XmlOutput::utc_time(int64_t seconds, int hundredths) {
    append_utc_time(chunk_, seconds, hundredths);
    flush_when_full();
    return *this;
}

XmlOutput& XmlOutput::element(std::string_view name, std::string_view text) {
    chunk_ += '<';
    chunk_.append(name);
    chunk_ += '>';
    chunk_.append(xml_text(text));
    chunk_ += "</";
    chunk_.append(name);
    chunk_ += '>';
    flush_when_full();
    return *this;
}

}  // namespace kestrun
