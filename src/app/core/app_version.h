#pragma once

#include <string>

// The program's name and version texts as the window, the About box and the log show them.
namespace kestrun {

inline constexpr const char* kProductName = "Kestrun";

// "0.1.0": the three-part version of the build.
std::string version_three_part();
// "0.1.0.0": the executable's file version.
std::string version_four_part();
// The build-time special-build text (may be empty).
std::string special_build_text();

// Status pane 1: "Kestrun v0.1.0"; with the debug level set, "Kestrun v0.1.0.0 (Debug)".
std::string status_version_text(bool debug_level_set);
// The window title: "Kestrun "; with the debug level set, "Kestrun  v0.1  [RELEASE VERSION]".
std::string window_title_text(bool debug_level_set);
// The About box's version line: "v0.1.0.0 (Unicode)".
std::string about_version_text();

}  // namespace kestrun
