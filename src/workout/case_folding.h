#pragma once

#include <string>
#include <string_view>

// Comparing names without regard to case in every script that has case (Latin, Greek, Cyrillic,
// Armenian, Georgian, Cherokee and the others), by Unicode simple case folding: one code point
// always folds to one code point, so "LÄUF" and "Läuf" fold alike and lengths stay.
namespace kestrun {

// The simple case folding of one code point (the code point itself when it has none).
char32_t fold_code_point(char32_t c);
// The folded code points of a UTF-8 text; bad sequences become U+FFFD.
std::u32string fold_case(std::string_view utf8);
// True when `text` contains `part` without regard to case; an empty part is in every text.
bool contains_ignoring_case(std::string_view text, std::string_view part);

}  // namespace kestrun
