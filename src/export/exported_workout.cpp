/*
 * Puts a workout's times on one axis of UTC hundredths after 2000 and checks whether its laps
 * split the exported points. workout_timeline takes the start from the summary, shifted by the
 * time-zone offset, or else from the first point with a valid date-time, and adds each lap's
 * cumulative split to it, never letting an end fall before the one before. laps_divide_track then
 * compares those ends with the times of the first and last exported points.
 */
#include "export/exported_workout.h"

#include <algorithm>

#include "workout/local_time.h"
#include "workout/statistics.h"
#include "workout/value_rules.h"

namespace kestrun {

int64_t point_hundredths(const TrackPoint& point) {
    // The seconds are whole, so every result is a multiple of 100; it shares its axis with
    // timeline.start, which is what lets points and lap ends be compared directly.
    return seconds_since_2000(point_datetime(point)) * 100;
}

WorkoutTimeline workout_timeline(const Workout& workout, const TrackLog& track,
                                 int32_t time_zone_offset) {
    WorkoutTimeline timeline;
    const SessionSummary& s = workout.summary;
    if (is_valid_datetime(s.start_year(), s.start_month(), s.start_day(), s.start_hour(),
                          s.start_minute(), s.start_second())) {
        StoredDateTime local{s.start_year(), s.start_month(),  s.start_day(),
                             s.start_hour(), s.start_minute(), s.start_second()};
        // The offset is seconds east of UTC, so it is subtracted: a 10:00:00 local start at an
        // offset of 3600 becomes 09:00:00 UTC, then times 100.
        timeline.start = (seconds_since_2000(local) - time_zone_offset) * 100;
        timeline.has_start = true;
    } else {
        // Fallback when the summary's start is unusable: the first point in track order whose
        // date-time is valid; when none is, has_start stays false.
        for (const TrackPoint& p : track.points()) {
            if (has_valid_datetime(p)) {
                timeline.start = point_hundredths(p);
                timeline.has_start = true;
                break;
            }
        }
    }
    if (!timeline.has_start)
        return timeline;
    timeline.lap_ends.reserve(workout.lap_count_in_list());
    // A lap whose split runs backwards ends where the laps before it ended: a lap of no time.
    int64_t end = 0;
    for (const LapRecord& lap : workout.laps()) {
        // The running maximum keeps the ends from ever going down: cumulative splits of 6000, 5000
        // and 9000 give ends of start+6000, start+6000 and start+9000.
        end = std::max<int64_t>(end, lap_cumulative(lap));
        timeline.lap_ends.push_back(timeline.start + end);
    }
    return timeline;
}

bool laps_divide_track(const WorkoutTimeline& timeline, const TrackLog& track,
                       bool positioned_only) {
    // With no lap or a single lap there is nothing to divide.
    if (timeline.lap_ends.size() < 2)
        return false;
    // A point counts when its date-time is valid and, if positioned_only is set, when it also has
    // a position.
    const auto exported = [&](const TrackPoint& p) {
        return has_valid_datetime(p) && (!positioned_only || has_position(p));
    };
    const auto& points = track.points();
    const auto first_point = std::find_if(points.begin(), points.end(), exported);
    if (first_point == points.end())
        return false;
    // Found for certain, since a forward search already found a matching point.
    const auto last_point = std::find_if(points.rbegin(), points.rend(), exported);
    const int64_t first = point_hundredths(*first_point);
    const int64_t last = point_hundredths(*last_point);
    // The last lap is skipped, and an end must lie in [first, last): with first 0 and last 1000,
    // an end at 1000 leaves no point after it, so it does not divide the track.
    for (std::size_t i = 0; i + 1 < timeline.lap_ends.size(); ++i) {
        if (timeline.lap_ends[i] >= first && timeline.lap_ends[i] < last)
            return true;
    }
    return false;
}

}  // namespace kestrun
