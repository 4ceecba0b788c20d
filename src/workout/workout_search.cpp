/*
 * Searches workout names, case-folded, over the library tree. read_workout_names maps each
 * workout's path below the workout folder to its folded name, taken from the summaries.
 * filter_index_by_name copies the tree, keeping only the matching workouts and the folders above
 * them. visit_search_matches walks the whole tree and tells each node whether it is shown. Both
 * walks build a node's path the same way as the map's keys, so the lookups line up.
 */
#include "workout/workout_search.h"

#include "workout/case_folding.h"
#include "workout/workout_summaries.h"

namespace kestrun {
namespace {

// Keeps the nodes that match or hold a match; false when none is left.
bool keep_matching(const std::vector<LibraryNode>& nodes, const std::string& relative,
                   const WorkoutNames& names, const std::u32string& part,
                   std::vector<LibraryNode>& kept) {
    for (const LibraryNode& node : nodes) {
        // Top-level nodes have no prefix: "2011", then "2011/02", then
        // "2011/02/20110207082550.tkl".
        const std::string path = relative.empty() ? node.name : relative + "/" + node.name;
        if (node.is_folder) {
            // The folder is copied without its children and refilled with only the matching ones.
            // A folder with nothing left below it is dropped.
            LibraryNode folder = node;
            folder.children.clear();
            if (keep_matching(node.children, path, names, part, folder.children))
                kept.push_back(std::move(folder));
            continue;
        }
        auto it = names.folded.find(path);
        // A workout with no entry in the map never matches.
        if (it != names.folded.end() && it->second.find(part) != std::u32string::npos)
            kept.push_back(node);
    }
    return !kept.empty();
}

// Visits the nodes below a folder; true when one of them is shown.
bool visit_nodes(const std::vector<LibraryNode>& nodes, const std::string& relative,
                 const WorkoutNames& names, const std::u32string& part,
                 const std::function<void(const LibraryNode&, bool)>& visit) {
    bool any = false;
    for (const LibraryNode& node : nodes) {
        const std::string path = relative.empty() ? node.name : relative + "/" + node.name;
        // An empty search shows every node, but folders are still walked so that each node is
        // visited.
        bool shown = part.empty();
        if (node.is_folder) {
            // A folder is visited after its children, once it is known whether any of them is
            // shown.
            shown = visit_nodes(node.children, path, names, part, visit) || part.empty();
        } else if (!shown) {
            auto it = names.folded.find(path);
            shown = it != names.folded.end() && it->second.find(part) != std::u32string::npos;
        }
        visit(node, shown);
        any = any || shown;
    }
    return any;
}

}  // namespace

void visit_search_matches(const LibraryIndex& index, const WorkoutNames& names,
                          std::string_view text,
                          const std::function<void(const LibraryNode&, bool shown)>& visit) {
    // The search text is folded once, then compared with every name.
    visit_nodes(index.years, {}, names, fold_case(text), visit);
}

WorkoutNames read_workout_names(const std::string& workout_folder, int32_t time_zone_offset,
                                const std::string& cache_folder) {
    WorkoutNames names;
    for (const WorkoutSummary& w :
         read_folder_summaries(workout_folder, {}, time_zone_offset, cache_folder)) {
        // The summary's folder less the workout folder and its slash, with a slash added:
        // "/w/2011/02" below "/w" gives "2011/02/". Files directly in the workout folder get no
        // prefix.
        std::string relative = w.folder.size() > workout_folder.size()
                                   ? w.folder.substr(workout_folder.size() + 1) + "/"
                                   : std::string();
        // On a duplicate path the first name is kept.
        names.folded.emplace(relative + w.file_name, fold_case(w.name));
    }
    return names;
}

LibraryIndex filter_index_by_name(const LibraryIndex& index, const WorkoutNames& names,
                                  std::string_view text) {
    if (text.empty())
        return index;
    LibraryIndex filtered;
    filtered.activity_names = index.activity_names;
    // When nothing matches, the filtered index keeps its activity names but has no years.
    keep_matching(index.years, {}, names, fold_case(text), filtered.years);
    return filtered;
}

}  // namespace kestrun
