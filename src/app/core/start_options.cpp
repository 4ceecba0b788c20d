/*
 * Splits the arguments into the two window options, --select and --tab, each with its value, and a
 * command line made of everything else.
 */
#include "app/core/start_options.h"

namespace kestrun {

int parse_start_options(const std::vector<std::string>& args, StartOptions& options,
                        std::string& error) {
    // Resetting first means nothing from an earlier call survives, even when parsing fails
    // partway.
    options = StartOptions{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--select" || arg == "--tab") {
            // A flag given as the last argument has no value.
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return kStartOptionsMissingValue;
            }
            // The next argument is always taken as the value, so in "--select --tab" the file name
            // becomes "--tab".
            const std::string& value = args[++i];
            if (arg == "--select") {
                options.select = value;
                continue;
            }
            // The tab names are matched case-sensitively.
            if (value == "laps")
                options.tab = StartTab::kLaps;
            else if (value == "chart")
                options.tab = StartTab::kChart;
            else if (value == "map")
                options.tab = StartTab::kMap;
            else {
                error = "--tab takes laps, chart or map, not \"" + value + "\"";
                return kStartOptionsBadTab;
            }
            continue;
        }
        // Example: "/startup --tab map" gives the command line "/startup" with the map tab
        // selected.
        if (!options.command_line.empty())
            options.command_line += ' ';
        options.command_line += arg;
    }
    return 0;
}

}  // namespace kestrun
