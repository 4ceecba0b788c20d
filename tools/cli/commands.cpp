/*
 * Declares the command functions, lists them in the table that main uses to find, check and
 * describe commands, and defines fail, the error reporter the commands return through. Each entry
 * gives the name, the smallest and largest argument counts, the usage text, the function and a
 * one-line summary. The map command exists only when KESTRUN_CLI_MAP is defined.
 */
#include "cli.h"

namespace kestrun::cli {

int cmd_info(CliContext& context);
int cmd_rename(CliContext& context);
int cmd_dump(CliContext& context);
int cmd_laps(CliContext& context);
int cmd_csv(CliContext& context);
int cmd_kml(CliContext& context);
#ifdef KESTRUN_CLI_MAP
int cmd_map(CliContext& context);
#endif
int cmd_export(CliContext& context);
int cmd_library(CliContext& context);
int cmd_import(CliContext& context);
int cmd_download(CliContext& context);
int cmd_totals(CliContext& context);
int cmd_records(CliContext& context);
int cmd_zones(CliContext& context);

const std::vector<CommandEntry>& command_table() {
    // Built once on first call and returned by reference; its order is the order of the help list.
    // The counts allow for options: map takes up to 6 (FILE, OUT and two option pairs) and totals
    // takes up to 3 (--by PERIOD and --all).
    static const std::vector<CommandEntry> table = {
        {"info", 1, 1, "FILE", cmd_info,
         "print the format, name, points, laps and start of a workout file"},
        {"rename", 2, 2, "FILE NAME", cmd_rename, "change the workout name (remark) of a file"},
        {"laps", 1, 1, "FILE", cmd_laps, "print the lap summary and the lap list of a workout"},
        {"csv", 2, 2, "FILE OUT", cmd_csv, "write the lap table of a workout to OUT"},
        {"kml", 2, 2, "FILE OUT", cmd_kml, "write the track of a workout to OUT as KML"},
#ifdef KESTRUN_CLI_MAP
        {"map", 2, 6, "FILE OUT", cmd_map,
         "draw the track of a workout on a map into the PNG picture OUT "
         "(--size WxH, --color speed|hr|plain)"},
#endif
        {"export", 2, 2, "FILE OUT", cmd_export,
         "write a workout to OUT as a .tkl copy, .csv lap table, .gpx or .tcx"},
        {"library", 0, 2, "[--search TEXT]", cmd_library,
         "print the activities and the workout tree of the library"},
        {"totals", 0, 3, "[--by week|month|year] [--all]", cmd_totals,
         "print the number, time and distance of workouts by week, month or year"},
        {"records", 0, 1, "[--all]", cmd_records,
         "print the best efforts, the longest distance and the longest time"},
        {"zones", 1, 1, "FILE", cmd_zones,
         "print the time a workout spent in each heart-rate zone"},
        {"import", 1, 1, "FILE|DIR", cmd_import,
         "import a .tkl, .gpx, .tcx or .fit file (or all in DIR) into the current activity"},
        {"download", 0, 0, "", cmd_download,
         "download every session from the stopwatch clip into the library"},
        {"dump", 1, 1, "FILE", cmd_dump,
         "read the GPS watch's memory dump into FILE over its serial link"},
    };
    return table;
}

// Writes text and a newline to the error stream and returns 1, so a command can end with return
// fail(...). The %.*s form prints a string_view that need not end in a null.
int fail(CliContext& context, std::string_view text) {
    std::fprintf(context.err, "%.*s\n", static_cast<int>(text.size()), text.data());
    return 1;
}

}  // namespace kestrun::cli
