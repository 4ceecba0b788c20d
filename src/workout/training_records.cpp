#include "workout/training_records.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

#include "workout/library.h"
#include "workout/local_time.h"
#include "workout/track_log_file.h"
#include "workout/value_rules.h"

namespace kestrun {
std::array<std::optional<uint32_t>, kBestEffortDistances.size()> best_efforts(
    const TrackLog& track) {
    const std::vector<TrackPoint>& points = track.points();
    const std::size_t n = points.size();
    std::array<std::optional<uint32_t>, kBestEffortDistances.size()> best{};
    if (n < 2)
        return best;
    // covered[k]: millimetres from point 0 to point k; time[k]: seconds, or invalid.
    std::vector<uint64_t> covered(n);
    std::vector<int64_t> time(n);
    constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
    for (std::size_t k = 0; k < n; ++k) {
        covered[k] = (k ? covered[k - 1] + points[k].step_distance() * 100ull : 0);
        time[k] =
            has_valid_datetime(points[k]) ? seconds_since_2000(point_datetime(points[k])) : kNoTime;
    }
    for (std::size_t d = 0; d < kBestEffortDistances.size(); ++d) {
        const uint64_t want = kBestEffortDistances[d].millimetres;
        if (covered[n - 1] < want)
            break;  // the longer distances are out of reach too
        // For each end j, every start i with covered[j] - covered[i] >= want qualifies; these
        // starts are a prefix that only grows with j, and the latest time among them gives the
        // least effort ending at j.
        std::size_t next_start = 0;
        int64_t latest_start = kNoTime;
        std::optional<uint32_t> least;
        for (std::size_t j = 1; j < n; ++j) {
            while (next_start < j && covered[j] - covered[next_start] >= want) {
                if (time[next_start] != kNoTime && time[next_start] > latest_start)
                    latest_start = time[next_start];
                ++next_start;
            }
            if (time[j] == kNoTime || latest_start == kNoTime || time[j] < latest_start)
                continue;
            auto effort = static_cast<uint32_t>(time[j] - latest_start);
            if (!least || effort < *least)
                least = effort;
        }
        best[d] = least;
    }
    return best;
}

TrainingRecords training_records(const std::vector<WorkoutSummary>& workouts,
                                 const TrackReader& read_track) {
    TrainingRecords records;
    TrackLog track;
    for (const WorkoutSummary& w : workouts) {
        if (!records.longest_distance.workout || w.total_distance > records.longest_distance.value)
            records.longest_distance = {w.total_distance, &w};
        if (!records.longest_time.workout || w.total_seconds > records.longest_time.value)
            records.longest_time = {w.total_seconds, &w};
        if (!w.has_track() || w.file_type != kFileTypeTkl || !read_track(w, track))
            continue;
        auto efforts = best_efforts(track);
        for (std::size_t d = 0; d < efforts.size(); ++d) {
            Record& record = records.best[d];
            if (efforts[d] && (!record.workout || *efforts[d] < record.value))
                record = {*efforts[d], &w};
        }
    }
    return records;
}

bool read_workout_track(const WorkoutSummary& workout, TrackLog& track) {
    Workout laps;
    HeaderTimeShift shift;
    std::string name;
    return read_track_log(workout.path(), &track, &laps, &shift, &name) >= 0;
}

std::string record_time_text(uint64_t seconds) {
    char text[48];
    if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%02u:%02u", static_cast<unsigned>(seconds / 60),
                      static_cast<unsigned>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", seconds / 3600,
                      static_cast<unsigned>(seconds / 60 % 60),
                      static_cast<unsigned>(seconds % 60));
    }
    return text;
}

}  // namespace kestrun
