#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text of the one element the GPX and TCX readers are in, gathered up to a bound, and the
// numbers in it read independently of the user's locale.
namespace kestrun {

class ElementText {
public:
    static constexpr std::size_t kMaxSize = 1024;
    void clear() { text_.clear(); }
    void add(std::string_view piece) {
        text_.append(piece.substr(0, kMaxSize - std::min(kMaxSize, text_.size())));
    }
    const std::string& text() const { return text_; }
    // The text, leaving this empty.
    std::string take() && {
        std::string out = std::move(text_);
        text_.clear();
        return out;
    }

private:
    std::string text_;
};

// A decimal number with optional sign, fraction and exponent, blanks around it allowed.
std::optional<double> parse_xml_number(std::string_view text);
// The same number cut to a whole one, as heart rates and satellite counts are taken; none when it
// is not a number or does not fit an int.
std::optional<int> parse_xml_int(std::string_view text);

}  // namespace kestrun
