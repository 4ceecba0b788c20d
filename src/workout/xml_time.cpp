/*
 * Parses an XML Schema dateTime into hundredths of a second since 2000 UTC by consuming the text
 * piece by piece: fixed-width date and time fields, optional fraction, then an optional "Z" or
 * numeric offset. Each helper advances the string_view only on success, and any text left over
 * rejects the whole time.
 */
#include "workout/xml_time.h"

#include "workout/stored_datetime.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

// Needs exactly `count` digits; "7" for a two-digit field fails rather than being read as 7.
bool take_digits(std::string_view& text, int count, int& value) {
    if (text.size() < static_cast<std::size_t>(count))
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    text.remove_prefix(static_cast<std::size_t>(count));
    return true;
}

bool take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<int64_t> parse_xml_time(std::string_view text) {
    text = trimmed(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!take_digits(text, 4, year) || !take(text, '-') || !take_digits(text, 2, month) ||
        !take(text, '-') || !take_digits(text, 2, day) || !take(text, 'T') ||
        !take_digits(text, 2, hour) || !take(text, ':') || !take_digits(text, 2, minute) ||
        !take(text, ':') || !take_digits(text, 2, second)) {
        return std::nullopt;
    }
    int hundredths = 0;
    // Only the first two fraction digits count and the rest are dropped: ".5" gives 50, ".123"
    // gives 12, and a bare "." is refused.
    if (take(text, '.')) {
        int digits = 0;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            if (digits < 2)
                hundredths = hundredths * 10 + (text.front() - '0');
            ++digits;
            text.remove_prefix(1);
        }
        if (digits == 0)
            return std::nullopt;
        if (digits == 1)
            hundredths *= 10;
    }
    int64_t offset = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const int sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
        int oh = 0, om = 0;
        if (!take_digits(text, 2, oh))
            return std::nullopt;
        // The colon between offset hours and minutes is optional, so "+0100" and "+01:00" both
        // give 3600 seconds.
        take(text, ':');
        if (!take_digits(text, 2, om) || oh > 14 || om > 59)
            return std::nullopt;
        offset = sign * (oh * 3600 + om * 60);
    } else {
        take(text, 'Z');
    }
    // Year 2000..2255 keeps year - 2000 within the uint8_t of StoredDateTime.
    if (!text.empty() || year < 2000 || year > 2255 || hour > 23 ||
        !is_valid_datetime(year - 2000, month, day, hour, minute, second)) {
        return std::nullopt;
    }
    const StoredDateTime t{static_cast<uint8_t>(year - 2000), static_cast<uint8_t>(month),
                           static_cast<uint8_t>(day),         static_cast<uint8_t>(hour),
                           static_cast<uint8_t>(minute),      static_cast<uint8_t>(second)};
    // Subtracting the offset turns the local time into UTC: "2011-02-07T08:25:50+01:00" gives the
    // seconds of 08:25:50 minus 3600, that is 07:25:50 UTC.
    const int64_t seconds = seconds_since_2000(t) - offset;
    // The shifted time is checked again, since an offset of up to 14:59 can move a time near
    // either end of the valid range outside it.
    if (!datetime_from_seconds(seconds))
        return std::nullopt;
    return seconds * 100 + hundredths;
}

}  // namespace kestrun
