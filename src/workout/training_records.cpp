/*
 * Finds, for each classic distance, the least time any stretch of a track took to cover it, and
 * picks records over a list of workouts. best_efforts chooses between two two-pointer scans by
 * TrackSteps::times_ascending. Both scans rely on millimetres never decreasing, so the starts far
 * enough back from point j form a prefix that only grows with j. training_records counts the
 * longest distance and time for every workout, then reads tracks one at a time into a single
 * reused TrackSteps through the caller's reader. Strict comparisons keep a record with the earlier
 * workout on a tie.
 */
#include "workout/training_records.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "workout/library.h"
#include "workout/local_time.h"
#include "workout/track_log_file.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

// Times in order (the usual track): the latest qualifying start is the last one.
std::optional<uint32_t> least_effort_ascending(const TrackSteps& steps, uint64_t want) {
    // Raw pointers for the inner loop; the sizes were checked equal by best_efforts.
    const int64_t* time = steps.seconds.data();
    const uint64_t* covered = steps.millimetres.data();
    const std::size_t n = steps.seconds.size();
    std::size_t next_start = 0;
    int64_t least = std::numeric_limits<int64_t>::max();
    for (std::size_t j = 1; j < n; ++j) {
        // Every table distance is above zero, so this stops before next_start passes j. Afterwards
        // next_start - 1 is the latest start still at least want behind j.
        while (covered[j] - covered[next_start] >= want)
            ++next_start;
        // With ascending times the latest qualifying start has the greatest time, giving the least
        // effort ending at j. For covered 0, 400, 800 m with want 400 m, j = 1 starts from point
        // 0.
        if (next_start > 0)
            least = std::min(least, time[j] - time[next_start - 1]);
    }
    // No point ever got far enough from the first one.
    if (least == std::numeric_limits<int64_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(least);
}

// Any order: the qualifying starts are a prefix that grows with j, and the latest time among
// them gives the least effort ending at j.
std::optional<uint32_t> least_effort_any_order(const TrackSteps& steps, uint64_t want) {
    const std::vector<int64_t>& time = steps.seconds;
    const std::vector<uint64_t>& covered = steps.millimetres;
    constexpr int64_t kNoTime = TrackSteps::kNoTime;
    std::size_t next_start = 0;
    int64_t latest_start = kNoTime;
    std::optional<uint32_t> least;
    for (std::size_t j = 1; j < time.size(); ++j) {
        // Each start is looked at once over the whole scan. Its distance counts even when its time
        // is invalid, but only valid times can become latest_start.
        while (next_start < j && covered[j] - covered[next_start] >= want) {
            if (time[next_start] != kNoTime && time[next_start] > latest_start)
                latest_start = time[next_start];
            ++next_start;
        }
        // An invalid end, no valid start yet, or an end timed before the latest start gives no
        // effort at j.
        if (time[j] == kNoTime || latest_start == kNoTime || time[j] < latest_start)
            continue;
        auto effort = static_cast<uint32_t>(time[j] - latest_start);
        if (!least || effort < *least)
            least = effort;
    }
    return least;
}

}  // namespace

// Fewer than two points, or vectors of different lengths, give no effort at all.
BestEfforts best_efforts(const TrackSteps& steps) {
    BestEfforts best{};
    const std::size_t n = steps.seconds.size();
    if (n < 2 || steps.millimetres.size() != n)
        return best;
    for (std::size_t d = 0; d < kBestEffortDistances.size(); ++d) {
        const uint64_t want = kBestEffortDistances[d].millimetres;
        // The last running distance is the whole track. The table is in ascending order, so every
        // later distance is out of reach too.
        if (steps.millimetres[n - 1] < want)
            break;  // the longer distances are out of reach too
        best[d] = steps.times_ascending ? least_effort_ascending(steps, want)
                                        : least_effort_any_order(steps, want);
    }
    return best;
}

BestEfforts best_efforts(const TrackLog& track) {
    TrackSteps steps;
    track_steps(track, steps);
    return best_efforts(steps);
}

// Records point into `workouts`, so they stay valid only while that vector is left unchanged.
TrainingRecords training_records(const std::vector<WorkoutSummary>& workouts,
                                 const TrackReader& read_track) {
    TrainingRecords records;
    TrackSteps steps;
    for (const WorkoutSummary& w : workouts) {
        // A later workout replaces the holder only when it is strictly longer.
        if (!records.longest_distance.workout || w.total_distance > records.longest_distance.value)
            records.longest_distance = {w.total_distance, &w};
        if (!records.longest_time.workout || w.total_seconds > records.longest_time.value)
            records.longest_time = {w.total_seconds, &w};
        // A track that is missing, not a track log, or unreadable skips only the best efforts: the
        // longest distance and time above already counted it.
        if (!w.has_track() || w.file_type != kFileTypeTkl || !read_track(w, steps))
            continue;
        BestEfforts efforts = best_efforts(steps);
        for (std::size_t d = 0; d < efforts.size(); ++d) {
            Record& record = records.best[d];
            // An empty effort never becomes a record, and an equal time keeps the earlier workout.
            if (efforts[d] && (!record.workout || *efforts[d] < record.value))
                record = {*efforts[d], &w};
        }
    }
    return records;
}

bool read_workout_steps(const WorkoutSummary& workout, TrackSteps& steps) {
    return read_track_steps(workout.path(), steps);
}

// Laps, time shift and name are read because read_track_log asks for them, then dropped. A result
// of zero or more counts as read.
bool read_workout_track(const WorkoutSummary& workout, TrackLog& track) {
    Workout laps;
    HeaderTimeShift shift;
    std::string name;
    return read_track_log(workout.path(), &track, &laps, &shift, &name) >= 0;
}

// 125 gives "02:05" and 3725 gives "1:02:05". The hours are not padded.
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
