#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workout/workout.h"

// What the GPX and TCX writers take, and the workout's times on one UTC axis: track points are
// UTC already, the summary's start is local and moves back by the settings' time-zone offset.
namespace kestrun {

struct ExportedWorkout {
    const Workout* workout = nullptr;
    const TrackLog* track = nullptr;  // the cleaned track
    std::string name;                 // the workout name, or the file's name when it has none
    std::string activity;             // the activity the workout belongs to
    int32_t time_zone_offset = 0;     // seconds east of UTC
};

// Times in hundredths of a second after 2000-01-01 00:00:00 UTC.
struct WorkoutTimeline {
    bool has_start = false;
    int64_t start = 0;
    std::vector<int64_t> lap_ends;  // one per lap of the list: start + its lap_end
};

// The start is the summary's when it is a valid date-time, else the first point's with a valid
// date-time; without either there is no start and no lap ends.
WorkoutTimeline workout_timeline(const Workout& workout, const TrackLog& track,
                                 int32_t time_zone_offset);

// A point's UTC time in hundredths after 2000; the point's date-time must be valid.
int64_t point_hundredths(const TrackPoint& point);

// Walks the laps while the points are walked in order: a point belongs to the first lap that
// ends at or after it; points after the last lap's end belong to the last lap.
class LapCursor {
public:
    explicit LapCursor(const std::vector<int64_t>& lap_ends) : ends_(lap_ends) {}
    std::size_t lap_of(int64_t hundredths) {
        while (lap_ + 1 < ends_.size() && hundredths > ends_[lap_])
            ++lap_;
        return lap_;
    }

private:
    const std::vector<int64_t>& ends_;
    std::size_t lap_ = 0;
};

// True when the laps divide the track: there are two laps or more and a lap other than the last
// ends within the time of the exported points.
bool laps_divide_track(const WorkoutTimeline& timeline, const TrackLog& track,
                       bool positioned_only);

}  // namespace kestrun
