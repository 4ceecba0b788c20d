#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "workout/record_io.h"

namespace kestrun::cli {

struct CliOptions {
    std::string data_path;  // --data-path; empty when not given
    std::string activity;   // --activity; empty when not given
    bool has_activity = false;
};

struct CliContext {
    CliOptions options;
    std::vector<std::string> args;  // the command's arguments
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// A command returns the process's exit code: 0 success, 1 failure (with the message on err).
using CommandFunction = int (*)(CliContext&);

struct CommandEntry {
    std::string_view name;
    std::size_t min_args;
    std::size_t max_args;
    std::string_view usage;
    CommandFunction run;
    std::string_view summary{};  // one line for --help
};

// Every command, in the order of the usage text.
const std::vector<CommandEntry>& command_table();

// Loads the program's state as the window's start does (settings, data path, user, language,
// current activity) for one run, applying the options without saving them. 0 ready; otherwise
// the message has gone to err and the command fails.
int prepare_program_state(CliContext& context);

// Prints `text` and a line end on err; returns 1 so a command can `return fail(...)`.
int fail(CliContext& context, std::string_view text);

// A text for one line of output: control characters (line feeds, tabs, escape sequences) become
// visible escapes such as "\n", "\t" and "\x1B", so a name never breaks or fakes a line.
std::string escape_controls(std::string_view text);

// Fails with the message for every kind of workout file alike when `path` cannot be opened, is not
// a regular file or is too large; 0 when it can be read.
int check_input_file(CliContext& context, const std::string& path,
                     uint64_t max_bytes = kMaxWorkoutFileBytes);

// The text `text_id` in the current language with `path` (escaped) for its "%s".
std::string path_text(int text_id, const std::string& path);

// Fails when `output` is neither a regular file nor absent, or is the file `input` itself.
int check_output_file(CliContext& context, const std::string& input, const std::string& output);

}  // namespace kestrun::cli
