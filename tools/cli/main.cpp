/*
 * Parses the global options, picks a command from command_table, checks its argument count and
 * runs it. Global options must come before the command name. Everything after the name goes to the
 * command, except --help or -h, which print that command's help instead. Program state is prepared
 * only after the arguments are accepted, so help, version and usage errors never reach it.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli.h"

namespace kestrun::cli {
namespace {

std::string command_line(const CommandEntry& entry) {
    std::string line(entry.name);
    if (!entry.usage.empty()) {
        line += ' ';
        line += entry.usage;
    }
    return line;
}

void print_usage(std::FILE* to) {
    std::fputs(
        "usage: kestrun-cli [--data-path DIR] [--activity NAME] COMMAND [ARGUMENTS]\n"
        "       kestrun-cli COMMAND --help\n"
        "       kestrun-cli --version\n\n"
        "options:\n"
        "  --data-path DIR    use DIR as the data path for this run (not saved)\n"
        "  --activity NAME    make NAME the current activity for this run (not saved)\n"
        "  -h, --help         show this help and end\n"
        "  --version          print the version and end\n\n"
        "commands:\n",
        to);
    // The first pass finds the widest 'name usage' text so that every summary starts in the same
    // column.
    std::size_t width = 0;
    for (const CommandEntry& entry : command_table())
        width = std::max(width, command_line(entry).size());
    for (const CommandEntry& entry : command_table()) {
        std::fprintf(to, "  %-*s  %.*s\n", static_cast<int>(width), command_line(entry).c_str(),
                     static_cast<int>(entry.summary.size()), entry.summary.data());
    }
}

void print_command_usage(std::FILE* to, const CommandEntry& entry) {
    std::fprintf(to, "usage: kestrun-cli [--data-path DIR] [--activity NAME] %s\n",
                 command_line(entry).c_str());
}

void print_command_help(const CommandEntry& entry) {
    print_command_usage(stdout, entry);
    if (!entry.summary.empty())
        std::fprintf(stdout, "\n%.*s\n", static_cast<int>(entry.summary.size()),
                     entry.summary.data());
    std::fputs("\nSee kestrun-cli(1) for the options and the output of every command.\n", stdout);
}

bool asks_for_help(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

int run(int argc, char** argv) {
    CliContext context;
    int i = 1;
    // Reads global options until an argument that is none of them and does not start with '--';
    // that argument is the command name.
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (asks_for_help(arg)) {
            print_usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("kestrun-cli %s\n", KESTRUN_CLI_VERSION);
            return 0;
        }
        if (arg == "--data-path" || arg == "--activity") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kestrun-cli: %s needs a value\n", argv[i]);
                return 1;
            }
            if (arg == "--data-path") {
                // Repeating an option keeps its last value.
                context.options.data_path = argv[++i];
            } else {
                context.options.activity = argv[++i];
                context.options.has_activity = true;
            }
            continue;
        }
        // An unknown '--' option is an error, while a single-dash word other than -h is taken as a
        // command name.
        if (arg.starts_with("--")) {
            std::fprintf(stderr, "kestrun-cli: unknown option %s\n", argv[i]);
            print_usage(stderr);
            return 1;
        }
        break;
    }
    // Only options and no command name.
    if (i >= argc) {
        print_usage(stderr);
        return 1;
    }
    std::string_view name = argv[i++];
    for (const CommandEntry& entry : command_table()) {
        if (entry.name != name)
            continue;
        // Help anywhere among the command's arguments wins, even after other arguments.
        for (; i < argc; ++i) {
            if (asks_for_help(argv[i])) {
                print_command_help(entry);
                return 0;
            }
            context.args.emplace_back(argv[i]);
        }
        // For example, kml given one argument prints its usage to stderr and exits 1.
        if (context.args.size() < entry.min_args || context.args.size() > entry.max_args) {
            print_command_usage(stderr, entry);
            return 1;
        }
        if (prepare_program_state(context) != 0)
            return 1;
        return entry.run(context);
    }
    std::fprintf(stderr, "kestrun-cli: unknown command %.*s\n", static_cast<int>(name.size()),
                 name.data());
    print_usage(stderr);
    return 1;
}

}  // namespace
}  // namespace kestrun::cli

int main(int argc, char** argv) {
    return kestrun::cli::run(argc, argv);
}
