#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/library_state.h"
#include "workout/stored_datetime.h"

// What the training overview knows of a workout without reading its track: its name, local
// start, total time and distance, read from the first bytes of the file (header, name block,
// count block and summary). Only a file without a summary has its track read, for its time and
// distance.
namespace kestrun {

struct WorkoutSummary {
    std::string activity;   // empty: the default activity
    std::string folder;     // the folder holding the file
    std::string file_name;  // "20110207082550.tkl"
    int file_type = -1;     // kFileTypeTkl or kFileTypeSs
    std::string name;       // the "Remark"
    StoredDateTime local_start;
    bool start_valid = false;
    uint32_t total_seconds = 0;
    uint64_t total_distance = 0;  // 0.1 m
    uint32_t point_count = 0;     // the track points the file states

    std::string path() const { return folder + "/" + file_name; }
    // A workout with a track to search for best efforts and heart-rate zones.
    bool has_track() const { return point_count > 0; }
};

// Every file's first bytes cover its header, name block, count block and summary.
constexpr std::size_t kWorkoutStartBytes = 256;

// Fills `out` from the first bytes of a workout file (`size` of them). False when they are not a
// workout of a type that can be opened. `needs_track` tells that the file has no summary, so its
// time and distance come from its track.
bool parse_workout_start(std::string_view file_name, const uint8_t* bytes, std::size_t size,
                         WorkoutSummary& out, bool& needs_track);

// The workouts of one workout folder (year folders, their month folders), as the library scan
// finds them, in no particular order. With a `cache_folder`, files unchanged since the last call
// are not opened (see summary_cache.h).
std::vector<WorkoutSummary> read_folder_summaries(const std::string& workout_folder,
                                                  const std::string& activity,
                                                  int32_t time_zone_offset,
                                                  const std::string& cache_folder = {});
// The current activity's workouts, or those of every activity, ordered by local start, then
// activity and file name.
std::vector<WorkoutSummary> read_library_summaries(const LibraryPaths& paths, bool all_activities,
                                                   int32_t time_zone_offset,
                                                   const std::string& cache_folder = {});

}  // namespace kestrun
