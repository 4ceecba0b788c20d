/*
 * Lowers only the ASCII capitals of an activity name, then tests the running words before the
 * cycling words, each as a plain substring. A name matching neither list gets the fallback Sport.
 */
#include "export/tcx_sport.h"

#include <string>

namespace kestrun {
namespace {

bool contains_word(const std::string& lower_name, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
        // A match anywhere in the name counts, so "bik" finds "bike", "biking" and "ebike" alike.
        if (lower_name.find(word) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

std::string_view tcx_sport(std::string_view activity_name) {
    std::string lower(activity_name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (contains_word(lower, {"run", "jog", "lauf", "marathon"}))
        return "Running";
    if (contains_word(lower, {"bik", "cycl", "velo", "v\xc3\xa9lo", "v\xc3\x89lo", "fahrrad",
                              "radfahr", "radtour", "rennrad"}))
        return "Biking";
    return "Other";
}

}  // namespace kestrun
