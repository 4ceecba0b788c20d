/*
 * Reads numbers from GPX and TCX text with std::from_chars, which ignores the locale, after
 * trimming blanks.
 */
#include "workout/xml_values.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kestrun {

std::optional<double> parse_xml_number(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // std::from_chars does not accept a leading '+', so it is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, and "inf" or "nan", which from_chars accepts, are
    // refused.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> parse_xml_int(std::string_view text) {
    const std::optional<double> value = parse_xml_number(text);
    // Converting a number beyond the int range is undefined; a file may hold any.
    if (!value || !(*value > std::numeric_limits<int>::min() - 1.0 &&
                    *value < std::numeric_limits<int>::max() + 1.0))
        return std::nullopt;
    // The bounds admit values just inside the int range; the cast cuts toward zero, so "72.9"
    // gives 72 and "-0.5" gives 0.
    return static_cast<int>(*value);
}

}  // namespace kestrun
