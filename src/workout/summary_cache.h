#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/folder_files.h"
#include "workout/workout_summaries.h"

// The summaries of one workout folder as last read, kept in a file of the user's cache folder, so
// that the overview of a large library opens each unchanged workout file not at all: a file whose
// inode, times and size are those of the cached entry has the cached summary.
namespace kestrun {

class SummaryCache {
public:
    // Loads the cache of `workout_folder` from `cache_folder`; an empty `cache_folder` keeps
    // nothing. A cache of another time-zone offset, or a damaged one, is dropped.
    SummaryCache(const std::string& cache_folder, const std::string& workout_folder,
                 int32_t time_zone_offset);

    // The cached summary of a file (its path below the workout folder), or null. Walkers on
    // several threads may look up at once, each file once, while nothing is put.
    const WorkoutSummary* find(const std::string& relative, const FileStamp& stamp) const;
    void put(const std::string& relative, const FileStamp& stamp, const WorkoutSummary& summary);
    bool enabled() const { return !path_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Writes the cache back when it changed; entries not looked up since the load are dropped.
    void save();

private:
    struct Entry {
        FileStamp stamp;
        WorkoutSummary summary;
        mutable bool used = false;  // marked by a lookup; each entry by one walker only
    };
    std::string path_;
    int32_t time_zone_offset_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    bool changed_ = false;
};

// The cache file of a workout folder inside `cache_folder`.
std::string summary_cache_path(const std::string& cache_folder, const std::string& workout_folder);
// The program's cache folder for summaries: $XDG_CACHE_HOME/kestrun/summaries.
std::string default_summary_cache_folder();

}  // namespace kestrun
