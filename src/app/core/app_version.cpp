/*
 * Reads the build's version text into four numbers and formats the product name and version lines
 * from them. The status line, window title and About box each call these functions on their own,
 * and the debug flag picks the longer form.
 */
#include "app/core/app_version.h"

#include <cstdio>

namespace kestrun {

namespace {

struct VersionParts {
    unsigned major = 0, minor = 0, patch = 0, build = 0;
};

// sscanf fills parts in order and stops at the first mismatch, so missing parts stay 0: "1.2"
// gives 1.2.0.0.
VersionParts version_parts() {
    VersionParts parts;
    std::sscanf(KESTRUN_VERSION_TEXT, "%u.%u.%u.%u", &parts.major, &parts.minor, &parts.patch,
                &parts.build);
    return parts;
}

// Arguments that the format does not use are ignored, so the two-part format reads only a and b.
std::string printed(const char* format, unsigned a, unsigned b, unsigned c = 0, unsigned d = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

}  // namespace

std::string version_three_part() {
    const VersionParts v = version_parts();
    return printed("%u.%u.%u", v.major, v.minor, v.patch);
}

std::string version_four_part() {
    const VersionParts v = version_parts();
    return printed("%u.%u.%u.%u", v.major, v.minor, v.patch, v.build);
}

std::string special_build_text() {
    return KESTRUN_SPECIAL_BUILD_TEXT;
}

std::string status_version_text(bool debug_level_set) {
    // The debug form uses the four-part version and adds " (Debug)".
    if (debug_level_set)
        return std::string(kProductName) + " v" + version_four_part() + " (Debug)";
    return std::string(kProductName) + " v" + version_three_part();
}

// Without the debug level, the title is just the name and a trailing space. With it, " v" follows
// that space, so the name and the "v" are separated by two spaces.
std::string window_title_text(bool debug_level_set) {
    std::string title = std::string(kProductName) + " ";
    if (debug_level_set) {
        const VersionParts v = version_parts();
        title += " v";
        title += printed("%u.%u", v.major, v.minor);
        title += "  [RELEASE VERSION]";
    }
    return title;
}

// Appended piece by piece: GCC 12 at -O3 misreads `"v" + std::string` as an overlapping copy.
std::string about_version_text() {
    std::string text = "v";
    text += version_four_part();
    text += " (Unicode)";
    return text;
}

}  // namespace kestrun
