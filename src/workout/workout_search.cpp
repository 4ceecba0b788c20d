#include "workout/workout_search.h"

#include "platform/folder_files.h"
#include "workout/case_folding.h"
#include "workout/workout_summaries.h"

namespace kestrun {
namespace {

void read_names(const OpenFolder& folder, const std::vector<LibraryNode>& nodes,
                const std::string& relative, WorkoutNames& out) {
    for (const LibraryNode& node : nodes) {
        const std::string path = relative.empty() ? node.name : relative + "/" + node.name;
        if (node.is_folder) {
            OpenFolder child;
            if (child.open_child(folder, node.name))
                read_names(child, node.children, path, out);
            continue;
        }
        if (node.file_type != kFileTypeTkl && node.file_type != kFileTypeSs)
            continue;
        uint8_t bytes[kWorkoutStartBytes] = {};
        long got = folder.read_start(node.name, bytes, sizeof bytes);
        WorkoutSummary summary;
        bool needs_track = false;
        if (got > 0 && parse_workout_start(node.name, bytes, static_cast<std::size_t>(got), summary,
                                           needs_track)) {
            out.folded.emplace(path, fold_case(summary.name));
        }
    }
}

// Keeps the nodes that match or hold a match; false when none is left.
bool keep_matching(const std::vector<LibraryNode>& nodes, const std::string& relative,
                   const WorkoutNames& names, const std::u32string& part,
                   std::vector<LibraryNode>& kept) {
    for (const LibraryNode& node : nodes) {
        const std::string path = relative.empty() ? node.name : relative + "/" + node.name;
        if (node.is_folder) {
            LibraryNode folder = node;
            folder.children.clear();
            if (keep_matching(node.children, path, names, part, folder.children))
                kept.push_back(std::move(folder));
            continue;
        }
        auto it = names.folded.find(path);
        if (it != names.folded.end() && it->second.find(part) != std::u32string::npos)
            kept.push_back(node);
    }
    return !kept.empty();
}

}  // namespace

WorkoutNames read_workout_names(const LibraryIndex& index, const std::string& workout_folder) {
    WorkoutNames names;
    OpenFolder top;
    if (top.open(workout_folder))
        read_names(top, index.years, {}, names);
    return names;
}

LibraryIndex filter_index_by_name(const LibraryIndex& index, const WorkoutNames& names,
                                  std::string_view text) {
    if (text.empty())
        return index;
    LibraryIndex filtered;
    filtered.activity_names = index.activity_names;
    keep_matching(index.years, {}, names, fold_case(text), filtered.years);
    return filtered;
}

}  // namespace kestrun
