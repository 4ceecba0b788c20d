/*
 * Prints the library's activity names on one line and then its workout tree, optionally narrowed
 * to workouts whose names match a search text. The library is always scanned first. A search also
 * reads the workout names of the workout folder, using the summary cache, and filters the index by
 * them.
 */
#include <string>

#include "cli.h"
#include "settings/current_settings.h"
#include "settings/library_state.h"
#include "workout/library.h"
#include "workout/summary_cache.h"
#include "workout/workout_search.h"

namespace kestrun::cli {
namespace {

// Recursive walk: a folder prints its name and then its children two spaces deeper, and a workout
// prints its display text followed by its file name. Level 2 indents by four spaces.
void print_nodes(CliContext& context, const std::vector<LibraryNode>& nodes, int level) {
    const std::string indent(static_cast<std::size_t>(level) * 2, ' ');
    for (const LibraryNode& node : nodes) {
        if (node.is_folder) {
            std::fprintf(context.out, "%s%s\n", indent.c_str(), escape_controls(node.name).c_str());
            print_nodes(context, node.children, level + 1);
        } else {
            std::fprintf(context.out, "%s%s %s\n", indent.c_str(),
                         escape_controls(workout_display_text(node.name)).c_str(),
                         escape_controls(node.name).c_str());
        }
    }
}

}  // namespace

int cmd_library(CliContext& context) {
    bool search = false;
    std::string text;
    if (!context.args.empty()) {
        // The only accepted forms are no arguments or exactly '--search TEXT'.
        if (context.args[0] != "--search" || context.args.size() != 2)
            return fail(context, "usage: kestrun-cli library [--search TEXT]");
        search = true;
        text = context.args[1];
    }
    scan_library();
    LibraryIndex filtered;
    if (search) {
        const std::string folder = library_state().workout_folder();
        WorkoutNames names = read_workout_names(folder, current_unit_system().time_zone_offset,
                                                default_summary_cache_folder());
        filtered = filter_index_by_name(library_index(), names, text);
    }
    // filtered lives until the function returns, so the reference stays valid.
    const LibraryIndex& index = search ? filtered : library_index();
    std::string activities = "activities:";
    for (std::size_t i = 0; i < index.activity_names.size(); ++i) {
        // Names are joined as 'activities: a, b, c'. With no names the line is just 'activities:'.
        activities += (i == 0 ? " " : ", ") + index.activity_names[i];
    }
    std::fprintf(context.out, "%s\n", escape_controls(activities).c_str());
    print_nodes(context, index.years, 0);
    return 0;
}

}  // namespace kestrun::cli
