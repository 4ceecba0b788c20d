#pragma once

#include <string>
#include <vector>

// The window's start options that pick what it shows first; everything else on the command line
// stays for the start switch ("/startup").
namespace kestrun {

enum class StartTab { kNone = -1, kLaps = 0, kChart = 1, kMap = 2 };

struct StartOptions {
    std::string command_line;        // the remaining arguments, joined by single spaces
    std::string select;              // --select FILE: the workout file of this name selected
    StartTab tab = StartTab::kNone;  // --tab laps|chart|map: this tab in front
};

constexpr int kStartOptionsMissingValue = -1;
constexpr int kStartOptionsBadTab = -2;

// Reads the arguments after the program name; 0, or a negative code with `error` set to a line
// for the user.
int parse_start_options(const std::vector<std::string>& args, StartOptions& options,
                        std::string& error);

}  // namespace kestrun
