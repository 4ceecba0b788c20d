/*
 * Builds a TCX document from a workout and its cleaned track in two passes. gather_lap_points
 * walks the track once, assigns each timed point to a lap through LapCursor, and sums the points'
 * count, speed, distance and heart rate. recorded_laps, or whole_workout_lap for a workout without
 * laps, merges those sums with the lap records or the summary into TcxLap values.
 * write_workout_tcx then streams the head, each Lap and its points through XmlOutput and commits.
 * The write pass takes each lap's count of timed points from where the previous lap stopped in
 * track order, so it depends on the counts from the first pass.
 */
#include "export/tcx_writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "export/tcx_sport.h"
#include "export/workout_export.h"
#include "export/xml_output.h"
#include "workout/statistics.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

constexpr std::string_view kTcxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TrainingCenterDatabase "
    "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2 "
    "http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd\">\n"
    " <Activities>\n";

// What a lap's points tell, gathered before the lap is written.
struct LapPoints {
    // Timed points assigned to the lap; the write pass emits exactly this many.
    std::size_t count = 0;
    uint16_t max_speed = 0;  // 0.01 km/h
    int max_heart_rate = 0;
    uint64_t heart_rate_sum = 0;
    uint32_t heart_rate_count = 0;
    uint64_t distance = 0;  // 0.1 m
    // Overwritten by each point, so it holds the last point in track order rather than the largest
    // time.
    int64_t last_time = 0;  // hundredths
};

// What one Lap element states.
struct TcxLap {
    int64_t start = 0;      // hundredths after 2000 UTC
    int64_t duration = 0;   // hundredths
    uint64_t distance = 0;  // 0.1 m
    // MaximumSpeed is written only when this is true.
    bool has_max_speed = false;
    double max_speed = 0;  // m/s
    uint32_t calories = 0;
    int avg_heart_rate = 0;  // 0 when there is none
    // 0 leaves MaximumHeartRateBpm out.
    int max_heart_rate = 0;
};

bool timed(const TrackPoint& p) {
    return has_valid_datetime(p);
}

// 0 stands for "none", which callers answer by falling back to the points' figures.
int valid_or_zero(int bpm) {
    return is_valid_heart_rate(bpm) ? bpm : 0;
}

// Rounds to the nearest bpm by adding half the count before dividing: a sum of 301 over 2 readings
// gives (301 + 1) / 2 = 151.
int average_heart_rate(const LapPoints& points) {
    if (points.heart_rate_count == 0)
        return 0;
    return static_cast<int>((points.heart_rate_sum + points.heart_rate_count / 2) /
                            points.heart_rate_count);
}

std::vector<LapPoints> gather_lap_points(const TrackLog& track, const WorkoutTimeline& timeline,
                                         std::size_t lap_count) {
    std::vector<LapPoints> laps(lap_count);
    LapCursor cursor(timeline.lap_ends);
    for (const TrackPoint& p : track.points()) {
        if (!timed(p))
            continue;
        const int64_t t = point_hundredths(p);
        // With a single lap the cursor is not consulted, so every timed point goes into lap 0.
        LapPoints& lap = laps[lap_count == 1 ? 0 : cursor.lap_of(t)];
        ++lap.count;
        lap.last_time = t;
        // Only positioned points add speed and step distance, the same points whose steps the
        // write pass adds to its running distance.
        if (has_position(p)) {
            lap.max_speed = std::max(lap.max_speed, p.speed());
            lap.distance += p.step_distance();
        }
        if (is_valid_heart_rate(p.heart_rate())) {
            lap.max_heart_rate = std::max<int>(lap.max_heart_rate, p.heart_rate());
            lap.heart_rate_sum += p.heart_rate();
            ++lap.heart_rate_count;
        }
    }
    return laps;
}

// The laps as recorded; the summary's calories (0.01 kcal) shared by cumulative time, rounded
// at each lap end so that the shares add up to the total.
std::vector<TcxLap> recorded_laps(const Workout& workout, const WorkoutTimeline& timeline,
                                  const std::vector<LapPoints>& points) {
    std::vector<TcxLap> laps;
    // Called only when the list has laps, so n is at least 1 and n - 1 is a valid index.
    const std::size_t n = workout.lap_count_in_list();
    const double total_kcal = workout.summary.calories() / 100.0;
    const double total_time = static_cast<double>(lap_end(workout, n - 1));
    const std::vector<uint32_t> durations = lap_durations(workout);
    int64_t previous_share = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const LapRecord& record = workout.lap(i);
        TcxLap lap;
        lap.duration = durations[i];
        // The start is taken from the lap's own end and duration, not from the previous lap's end.
        lap.start = timeline.lap_ends[i] - lap.duration;
        // A recorded distance of 0 falls back to the sum of the lap's point steps.
        lap.distance = record.distance() != 0 ? record.distance() : points[i].distance;
        if (points[i].count != 0 && points[i].max_speed != 0) {
            lap.has_max_speed = true;
            // Turns 0.01 km/h into m/s: 3600 (36 km/h) / 360 = 10 m/s.
            lap.max_speed = points[i].max_speed / 360.0;
        }
        // Cumulative shares: for 10.0 kcal and laps ending at a third, two thirds and all of the
        // time, the shares round to 3, 7 and 10, giving laps of 3, 4 and 3 kcal.
        const int64_t share =
            total_time > 0
                ? std::llround(total_kcal *
                               static_cast<double>(timeline.lap_ends[i] - timeline.start) /
                               total_time)
                : 0;
        // A share lower than the one before gives 0 rather than a negative count, and the next lap
        // is then measured from the highest share so far.
        lap.calories = static_cast<uint32_t>(std::max<int64_t>(share - previous_share, 0));
        previous_share = std::max(share, previous_share);
        lap.avg_heart_rate = valid_or_zero(record.avg_heart_rate());
        if (lap.avg_heart_rate == 0)
            lap.avg_heart_rate = average_heart_rate(points[i]);
        // The lap records supply no maximum here, so it comes from the points alone.
        lap.max_heart_rate = points[i].max_heart_rate;
        laps.push_back(lap);
    }
    return laps;
}

// A workout without laps is one lap: the summary's figures where it has them, else the points'.
TcxLap whole_workout_lap(const Workout& workout, const WorkoutTimeline& timeline,
                         const LapPoints& points) {
    const SessionSummary& s = workout.summary;
    TcxLap lap;
    lap.start = timeline.start;
    // Hours, minutes and seconds become hundredths: 1 h 2 min 3 s is 3723 s, or 372300.
    lap.duration =
        (int64_t{s.total_hours()} * 3600 + s.total_minutes() * 60 + s.total_seconds()) * 100;
    if (lap.duration == 0 && points.count != 0)
        lap.duration = std::max<int64_t>(points.last_time - timeline.start, 0);
    lap.distance = s.total_distance() != 0 ? s.total_distance() : points.distance;
    // The summary's maximum speed is preferred; the points' maximum is used only when it is 0.
    if (s.max_speed() != 0) {
        lap.has_max_speed = true;
        lap.max_speed = s.max_speed() / 36.0;
    } else if (points.max_speed != 0) {
        lap.has_max_speed = true;
        lap.max_speed = points.max_speed / 360.0;
    }
    // The summary holds 0.01 kcal, so 12345 becomes llround(123.45) = 123.
    lap.calories = static_cast<uint32_t>(std::llround(s.calories() / 100.0));
    lap.avg_heart_rate = valid_or_zero(s.avg_heart_rate());
    if (lap.avg_heart_rate == 0)
        lap.avg_heart_rate = average_heart_rate(points);
    lap.max_heart_rate = valid_or_zero(s.max_heart_rate());
    if (lap.max_heart_rate == 0)
        lap.max_heart_rate = points.max_heart_rate;
    return lap;
}

void write_heart_rate(XmlOutput& out, std::string_view element, int bpm) {
    out.raw("<").raw(element).raw("><Value>").integer(bpm).raw("</Value></").raw(element).raw(">");
}

void write_lap_head(XmlOutput& out, const TcxLap& lap) {
    // Start hundredths split into seconds and a fraction: 12345 gives 123 s and 45, and a fraction
    // of 0 prints no decimals.
    out.raw("   <Lap StartTime=\"").utc_time(lap.start / 100, static_cast<int>(lap.start % 100));
    out.raw("\">\n    <TotalTimeSeconds>").fixed(lap.duration / 100.0, 2);
    out.raw("</TotalTimeSeconds>\n    <DistanceMeters>").fixed(lap.distance / 10.0, 1);
    out.raw("</DistanceMeters>\n    ");
    if (lap.has_max_speed)
        out.raw("<MaximumSpeed>").fixed(lap.max_speed, 3).raw("</MaximumSpeed>\n    ");
    // Calories above 65535 are written as 65535.
    out.raw("<Calories>").integer(std::min<uint32_t>(lap.calories, 65535)).raw("</Calories>\n    ");
    if (lap.avg_heart_rate != 0) {
        write_heart_rate(out, "AverageHeartRateBpm", lap.avg_heart_rate);
        out.raw("\n    ");
    }
    if (lap.max_heart_rate != 0) {
        write_heart_rate(out, "MaximumHeartRateBpm", lap.max_heart_rate);
        out.raw("\n    ");
    }
    out.raw("<Intensity>Active</Intensity>\n    <TriggerMethod>Manual</TriggerMethod>\n");
}

// A million points are common: each is formatted straight into the output's chunk.
void write_trackpoint(XmlOutput& out, const TrackPoint& p, uint64_t distance) {
    // Reserves 400 bytes up front, so everything one point writes must fit within that, since
    // nothing below checks the space.
    char* at = put(out.room(400), "<Trackpoint><Time>");
    at = put_point_time(at, p);
    at = put(at, "</Time>");
    if (has_position(p)) {
        at = put(at, "<Position><LatitudeDegrees>");
        at = put_degrees(at, p.latitude());
        at = put(at, "</LatitudeDegrees><LongitudeDegrees>");
        at = put_degrees(at, p.longitude());
        at = put(at, "</LongitudeDegrees></Position><AltitudeMeters>");
        at = put_integer(at, p.altitude());
        at = put(at, "</AltitudeMeters><DistanceMeters>");
        // The running distance from the caller, not this point's step.
        at = put_tenths(at, distance);
        at = put(at, "</DistanceMeters>");
    }
    if (is_valid_heart_rate(p.heart_rate())) {
        at = put(at, "<HeartRateBpm><Value>");
        at = put_integer(at, p.heart_rate());
        at = put(at, "</Value></HeartRateBpm>");
    }
    out.done(put(at, "</Trackpoint>\n"));
}

}  // namespace

int write_workout_tcx(const ExportedWorkout& exported, const std::string& path) {
    // Only missing inputs are checked here; a workout with laps but no points is still written.
    if (!exported.workout || !exported.track || path.empty())
        return kExportBadArguments;
    const Workout& workout = *exported.workout;
    const TrackLog& track = *exported.track;
    const WorkoutTimeline timeline = workout_timeline(workout, track, exported.time_zone_offset);
    if (!timeline.has_start)
        return kExportNoData;
    // At least one bucket, so a workout without laps gathers its points into lap 0.
    const std::size_t lap_count = std::max<std::size_t>(workout.lap_count_in_list(), 1);
    const std::vector<LapPoints> points = gather_lap_points(track, timeline, lap_count);
    std::size_t timed_points = 0;
    for (const LapPoints& lap : points)
        timed_points += lap.count;
    const bool any_point = timed_points != 0;
    // When every point is timed, the write loop can skip the timed() test on each point.
    const bool all_timed = timed_points == track.size();
    // A workout without laps needs timed points; one with laps goes on and writes its laps even
    // with no points.
    if (workout.lap_count_in_list() == 0 && !any_point)
        return kExportNoData;
    const std::vector<TcxLap> laps =
        workout.lap_count_in_list() == 0
            ? std::vector<TcxLap>{whole_workout_lap(workout, timeline, points[0])}
            : recorded_laps(workout, timeline, points);

    XmlOutput out;
    if (!out.open(path))
        return kExportCannotWrite;
    out.raw(kTcxHead).raw("  <Activity Sport=\"").raw(tcx_sport(exported.activity));
    // The Id carries whole seconds only.
    out.raw("\">\n   <Id>").utc_time(timeline.start / 100).raw("</Id>\n");

    const auto& all = track.points();
    // Shared by all laps: each lap continues in the track where the previous one stopped.
    std::size_t next = 0;
    // Cumulative over the whole activity, not reset at each lap.
    uint64_t distance = 0;
    for (std::size_t lap = 0; lap < laps.size(); ++lap) {
        write_lap_head(out, laps[lap]);
        // A lap without points gets no Track element at all.
        if (points[lap].count != 0) {
            out.raw("    <Track>\n");
            // The index advances past skipped untimed points as well, and the loop ends once the
            // lap's count is written.
            for (std::size_t written = 0; written < points[lap].count; ++next) {
                const TrackPoint& p = all[next];
                // The cleaned track rarely holds a point without a valid time: look only then.
                if (!all_timed && !timed(p))
                    continue;
                if (has_position(p))
                    distance += p.step_distance();
                write_trackpoint(out, p, distance);
                ++written;
            }
            out.raw("    </Track>\n");
        }
        out.raw("   </Lap>\n");
    }
    if (!exported.name.empty())
        out.raw("   ").element("Notes", exported.name).raw("\n");
    out.raw("  </Activity>\n </Activities>\n</TrainingCenterDatabase>\n");
    // The target is replaced only when the commit succeeds.
    return out.commit() ? kExportWritten : kExportCannotWrite;
}

}  // namespace kestrun
