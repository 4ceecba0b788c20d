#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workout/track_steps.h"
#include "workout/workout.h"
#include "workout/workout_summaries.h"

// Records over a set of workouts: the best efforts over the classic distances, found in the
// tracks of GPS workouts, and the longest workout by distance and by time.
namespace kestrun {

// Millimetres, so that the mile (1,609.344 m) is exact; track steps are 0.1 m = 100 mm.
struct BestEffortDistance {
    std::string_view label;
    uint64_t millimetres;
};

inline constexpr std::array<BestEffortDistance, 7> kBestEffortDistances = {{
    {"400 m", 400000},
    {"1 km", 1000000},
    {"1 mile", 1609344},
    {"5 km", 5000000},
    {"10 km", 10000000},
    {"Half marathon", 21097500},
    {"Marathon", 42195000},
}};

using BestEfforts = std::array<std::optional<uint32_t>, kBestEffortDistances.size()>;

// The least seconds t(j) - t(i) over two points i < j of the track whose step distances after
// i up to j sum to at least the distance (no interpolation); empty when the track never covers
// it. Points without a valid date-time are never ends of an effort; their steps still count.
BestEfforts best_efforts(const TrackSteps& steps);
BestEfforts best_efforts(const TrackLog& track);

struct Record {
    uint64_t value = 0;  // seconds, or 0.1 m for the longest distance
    const WorkoutSummary* workout = nullptr;
};

struct TrainingRecords {
    std::array<Record, kBestEffortDistances.size()> best;  // workout null: not reached
    Record longest_distance;
    Record longest_time;
};

// Reads the track of a workout; false when it cannot be read.
using TrackReader = std::function<bool(const WorkoutSummary&, TrackSteps&)>;
// The workouts in their order; on a tie the earlier one keeps the record. Only workouts with a
// track are read, one at a time.
TrainingRecords training_records(const std::vector<WorkoutSummary>& workouts,
                                 const TrackReader& read_track);
// The reader of the workout files themselves.
bool read_workout_steps(const WorkoutSummary& workout, TrackSteps& steps);
bool read_workout_track(const WorkoutSummary& workout, TrackLog& track);

// "mm:ss" below an hour, "h:mm:ss" from an hour on.
std::string record_time_text(uint64_t seconds);

}  // namespace kestrun
