#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "workout/workout.h"

// What the best efforts need of a track: each point's time and the distance covered up to it.
// Records read these two straight from a track log file, without building its points.
namespace kestrun {

struct TrackSteps {
    static constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
    std::vector<int64_t> seconds;       // since 2000-01-01 (UTC); kNoTime when not valid
    std::vector<uint64_t> millimetres;  // covered from the first point on
    bool times_ascending = true;        // every time valid and none before the previous one

    void clear() {
        seconds.clear();
        millimetres.clear();
        times_ascending = true;
    }
};

// Appends every point of the track.
void track_steps(const TrackLog& track, TrackSteps& out);
// Reads the points of a track log file as read_track_log does (every complete point of a cut
// file). False when the file cannot be read or is not a track log.
bool read_track_steps(const std::string& path, TrackSteps& out);

}  // namespace kestrun
