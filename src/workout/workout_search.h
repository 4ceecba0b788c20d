#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "workout/library.h"

// Searching the workout index by workout name ("Remark") without regard to case in any script.
// The names are read once from the files' first bytes (never their tracks); each search then
// only compares.
namespace kestrun {

// The folded names of the index's workouts, by their path below the workout folder
// ("2011/02/20110207082550.tkl"). Files that cannot be read have no name.
struct WorkoutNames {
    std::unordered_map<std::string, std::u32string> folded;
};

// With a `cache_folder`, unchanged files are not opened again (see summary_cache.h).
WorkoutNames read_workout_names(const std::string& workout_folder, int32_t time_zone_offset,
                                const std::string& cache_folder = {});

// The index with only the workouts whose name contains `text`, and the year and month nodes
// above them; every node when the text is empty. The activity names stay.
LibraryIndex filter_index_by_name(const LibraryIndex& index, const WorkoutNames& names,
                                  std::string_view text);

// Tells every node of the index whether the search shows it: a workout whose name contains
// `text`, or a folder that holds one (everything for an empty text). The tree hides the others,
// keeping its items and the calendar's marks of the whole activity.
void visit_search_matches(const LibraryIndex& index, const WorkoutNames& names,
                          std::string_view text,
                          const std::function<void(const LibraryNode&, bool shown)>& visit);

}  // namespace kestrun
