/*
 * Folds text to sequences of code points so names can be compared without regard to case.
 * fold_code_point looks each code point up in a range table sorted by start, and fold_case feeds
 * it the code points of UTF-8 text by way of UTF-16.
 */
#include "workout/case_folding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/text_encoding.h"

namespace kestrun {
namespace {

// Every code point c of first..last with (c - first) % stride == 0 folds to c + delta.
struct FoldRange {
    char32_t first;
    char32_t last;
    int32_t delta;
    uint32_t stride;
};

constexpr FoldRange kFoldRanges[] = {
#include "workout/case_folding_table.inc"
};

}  // namespace

char32_t fold_code_point(char32_t c) {
    // The last range that starts at or before c.
    auto after = std::upper_bound(std::begin(kFoldRanges), std::end(kFoldRanges), c,
                                  [](char32_t v, const FoldRange& r) { return v < r.first; });
    if (after == std::begin(kFoldRanges))
        return c;
    const FoldRange& range = *std::prev(after);
    // A code point past the range's end or off its stride keeps itself. For example, a range from
    // 0x100 with stride 2 folds 0x102 but not 0x101.
    if (c > range.last || (c - range.first) % range.stride != 0)
        return c;
    return static_cast<char32_t>(static_cast<int32_t>(c) + range.delta);
}

std::u32string fold_case(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    std::u32string folded;
    folded.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // A high surrogate followed by a low one joins into one code point, so 0xD800 0xDC00 gives
        // 0x10000. A lone surrogate is folded as it stands.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        folded.push_back(fold_code_point(c));
    }
    return folded;
}

bool contains_ignoring_case(std::string_view text, std::string_view part) {
    if (part.empty())
        return true;
    return fold_case(text).find(fold_case(part)) != std::u32string::npos;
}

}  // namespace kestrun
