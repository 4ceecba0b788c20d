#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrun {

// An XML Schema dateTime as GPX and TCX write it ("2011-02-07T07:25:50Z", with or without
// fractions of a second, "Z", or an offset such as "+01:00"; a time without a zone is taken as
// UTC) in hundredths of a second after 2000-01-01 00:00:00 UTC. Empty when the text is not such
// a time or falls outside the years 2000..2255 the records can hold.
std::optional<int64_t> parse_xml_time(std::string_view text);

}  // namespace kestrun
