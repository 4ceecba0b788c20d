/*
 * Turns the samples and laps that a GPX, TCX or FIT reader passes in into a track log and a
 * workout with lap records and a summary. add_point converts each timed sample into a track point
 * and remembers the last positioned sample, from which step distance and speed are derived.
 * add_lap and begin_segment record laps or segment starts. finish then fixes each lap's end time,
 * assigns every point to a lap, fills each lap record from the file's figures or from its points,
 * and builds the summary. finish moves the track and the name out, so it comes once, after all
 * points and laps.
 */
#include "workout/imported_workout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "workout/great_circle.h"
#include "workout/local_time.h"
#include "workout/stored_datetime.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

template <typename T>
T clamped(double value) {
    // The negated test also sends NaN to 0, and a negative value never wraps to a large unsigned
    // one.
    if (!(value > 0))
        return 0;
    // Capped before rounding: a file's number may lie beyond what llround can give.
    return static_cast<T>(std::llround(std::min<double>(value, std::numeric_limits<T>::max())));
}

int32_t degrees_e7(double degrees) {
    return static_cast<int32_t>(std::llround(degrees * 10000000.0));
}

int64_t point_hundredths_of(const TrackPoint& p) {
    // Whole seconds times 100: track points carry no hundredths, so point times can be compared
    // with lap times in the same unit.
    return seconds_since_2000(point_datetime(p)) * 100;
}

StoredDateTime datetime_of(int64_t hundredths) {
    return datetime_from_seconds(hundredths / 100).value_or(StoredDateTime{});
}

// The split fields of a cumulative time: binary hours (at most 127, read signed), minutes and
// seconds, BCD hundredths.
LapRecord lap_with_split(int64_t cumulative) {
    // The cap is 127 h 59 min 59.99 s, the most the split's hours field holds.
    cumulative = std::clamp<int64_t>(cumulative, 0, int64_t{127} * 360000 + 359999);
    const int64_t seconds = cumulative / 100;
    const int hundredths = static_cast<int>(cumulative % 100);
    LapRecord lap;
    // For example, 372545 hundredths gives 3725 s, which is 1 h 2 min 5 s, with 45 hundredths
    // stored as BCD 0x45.
    lap.set_split(static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                  static_cast<uint8_t>(seconds % 60),
                  static_cast<uint8_t>((hundredths / 10) << 4 | hundredths % 10));
    return lap;
}

// 0.1 km/h from 0.1 m over hundredths of a second.
uint16_t average_speed(uint64_t distance, int64_t hundredths) {
    if (hundredths <= 0)
        return 0;
    return clamped<uint16_t>(static_cast<double>(distance) * 36.0 /
                             static_cast<double>(hundredths));
}

// What a lap's points tell.
struct PointFigures {
    uint64_t distance = 0;  // 0.1 m
    uint64_t heart_rate_sum = 0;
    uint32_t heart_rate_count = 0;
    int max_heart_rate = 0;
    int min_heart_rate = 0;
    uint16_t max_speed = 0;  // 0.01 km/h

    void add(const TrackPoint& p) {
        distance += p.step_distance();
        max_speed = std::max(max_speed, p.speed());
        if (is_valid_heart_rate(p.heart_rate())) {
            heart_rate_sum += p.heart_rate();
            ++heart_rate_count;
            max_heart_rate = std::max<int>(max_heart_rate, p.heart_rate());
            // Zero stands for no reading yet, so the first valid rate starts the minimum.
            min_heart_rate = min_heart_rate == 0 ? p.heart_rate()
                                                 : std::min<int>(min_heart_rate, p.heart_rate());
        }
    }
    int average_heart_rate() const {
        // The average is rounded to nearest: a sum of 301 over 2 readings gives (301 + 1) / 2 =
        // 151.
        return heart_rate_count == 0
                   ? 0
                   : static_cast<int>((heart_rate_sum + heart_rate_count / 2) / heart_rate_count);
    }
};

}  // namespace

bool ImportedWorkoutBuilder::add_point(const XmlPointValues& v) {
    // An untimed sample is dropped without stopping the import, so true is returned.
    if (v.time < 0)
        return true;
    if (track_.size() >= kMaxPoints)
        return false;
    const StoredDateTime t = datetime_of(v.time);
    TrackPoint p;
    p.set_datetime(t.year, t.month, t.day, t.hour, t.minute, t.second);
    p.set_heart_rate(static_cast<uint8_t>(is_valid_heart_rate(v.heart_rate) ? v.heart_rate : 0));
    const bool positioned =
        v.has_position && std::abs(v.latitude) <= 90 && std::abs(v.longitude) <= 180;
    if (!positioned) {
        // A sample without a position keeps its time and heart rate; exports skip its place.
        p.set_longitude(TrackPoint::kNoPosition);
        p.set_latitude(TrackPoint::kNoPosition);
        // Such a point leaves the previous positioned sample in place, so the next step distance
        // spans the gap.
        track_.add(p);
        return true;
    }
    // An unknown satellite count is stored as 3, and a known one is capped at 15.
    p.set_satellites(static_cast<uint8_t>(v.satellites < 0 ? 3 : std::min(v.satellites, 15)));
    p.set_latitude(degrees_e7(v.latitude));
    p.set_longitude(degrees_e7(v.longitude));
    if (v.has_elevation) {
        p.set_altitude(static_cast<int16_t>(
            std::clamp<long long>(std::llround(v.elevation), INT16_MIN, INT16_MAX)));
    }
    // The step from the previous position: from the file's running distance when it has one,
    // else along the great circle.
    double step = 0;
    if (!has_previous_ && v.distance >= 0) {
        step = v.distance;  // the first point's distance from the start
    } else if (has_previous_) {
        // A difference needs both running distances. The previous one is stored even when it is
        // -1, so a missing value on either side falls back to the great circle.
        step = v.distance >= 0 && previous_distance_ >= 0
                   ? v.distance - previous_distance_
                   : great_circle_metres(previous_latitude_, previous_longitude_, v.latitude,
                                         v.longitude);
    }
    // Metres become 0.1 m here; a running distance that falls gives a negative step, which is
    // stored as 0.
    p.set_step_distance(clamped<uint16_t>(step * 10));
    double speed = v.speed;
    // Without a speed from the file, speed is metres over the time step in seconds (hundredths /
    // 100): 5 m over 200 hundredths gives 2.5 m/s.
    if (speed < 0 && has_previous_ && v.time > previous_time_)
        speed = step * 100.0 / static_cast<double>(v.time - previous_time_);
    // Metres per second times 360 gives units of 0.01 km/h, so 2.5 m/s becomes 900.
    p.set_speed(clamped<uint16_t>(speed * 360.0));
    has_previous_ = true;
    previous_latitude_ = v.latitude;
    previous_longitude_ = v.longitude;
    previous_distance_ = v.distance;
    previous_time_ = v.time;
    track_.add(p);
    return true;
}

bool ImportedWorkoutBuilder::add_lap(const XmlLapValues& values) {
    if (laps_.size() >= kMaxLaps)
        return false;
    laps_.push_back(values);
    return true;
}

void ImportedWorkoutBuilder::begin_segment() {
    // Segments past the most laps a file holds run on in the last one.
    if (segment_starts_.size() < kMaxLaps)
        segment_starts_.push_back(track_.size());
}

int ImportedWorkoutBuilder::finish(int32_t time_zone_offset, ImportedWorkout& out) {
    // The start comes from set_start, else from the first lap's start, else from the first point's
    // time.
    int64_t start = start_;
    if (start < 0 && !laps_.empty())
        start = laps_.front().start;
    if (start < 0 && !track_.empty())
        start = point_hundredths_of(track_.at(0));
    if (start < 0 || (track_.empty() && laps_.empty()))
        return kXmlImportNoData;

    // Lap ends on the time axis: a TCX lap ends at its start plus its time (laps run on from
    // each other when a start is missing); a GPX segment ends with its last point.
    std::vector<int64_t> ends;
    if (!laps_.empty()) {
        int64_t previous_end = start;
        for (const XmlLapValues& lap : laps_) {
            const int64_t lap_start = lap.start >= 0 ? lap.start : previous_end;
            // A lap with no start follows the latest end so far, and taking the maximum keeps ends
            // from going back: laps (0, 60 s) and (-1, 30 s) end at 6000 and 9000.
            const int64_t end = lap_start + std::llround(std::max(lap.seconds, 0.0) * 100);
            previous_end = std::max(previous_end, end);
            ends.push_back(previous_end);
        }
    } else if (segment_starts_.size() >= 2) {
        int64_t previous_end = start;
        for (std::size_t s = 0; s < segment_starts_.size(); ++s) {
            const std::size_t next =
                s + 1 < segment_starts_.size() ? segment_starts_[s + 1] : track_.size();
            // An empty segment repeats the previous end, so every segment still gets a lap.
            if (next > segment_starts_[s])
                previous_end = std::max(previous_end, point_hundredths_of(track_.at(next - 1)));
            ends.push_back(previous_end);
        }
    }

    // Each point counts for the first lap that ends at or after it (the last lap takes the rest).
    std::vector<PointFigures> lap_points(std::max<std::size_t>(ends.size(), 1));
    PointFigures all;
    std::size_t lap = 0;
    for (const TrackPoint& p : track_.points()) {
        const int64_t t = point_hundredths_of(p);
        // Points come in track order, so lap only moves forward. With ends 6000 and 9000, a point
        // at 7000 goes to lap 1, and a point after 9000 stays in the last lap.
        while (lap + 1 < ends.size() && t > ends[lap])
            ++lap;
        lap_points[lap].add(p);
        all.add(p);
    }

    Workout& workout = out.workout;
    workout = Workout{};
    uint64_t lap_distance_sum = 0;
    double calories = 0;
    double heart_rate_time = 0;
    double heart_rate_weight = 0;
    // all.max_speed is in 0.01 km/h, and dividing by 10 gives the 0.1 km/h unit that the summary
    // stores.
    uint16_t max_speed = static_cast<uint16_t>(all.max_speed / 10);  // 0.1 km/h
    int max_heart_rate = all.max_heart_rate;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const int64_t previous = i == 0 ? start : ends[i - 1];
        // Splits are cumulative from the workout start, not from the lap's own start.
        LapRecord record = lap_with_split(ends[i] - start);
        const XmlLapValues given = i < laps_.size() ? laps_[i] : XmlLapValues{};
        const uint64_t distance =
            given.metres >= 0 ? clamped<uint32_t>(given.metres * 10) : lap_points[i].distance;
        record.set_distance(static_cast<uint32_t>(std::min<uint64_t>(distance, UINT32_MAX)));
        record.set_avg_speed(average_speed(distance, ends[i] - previous));
        const int heart_rate = is_valid_heart_rate(given.avg_heart_rate)
                                   ? given.avg_heart_rate
                                   : lap_points[i].average_heart_rate();
        record.set_avg_heart_rate(static_cast<uint8_t>(heart_rate));
        workout.add_lap(record);

        lap_distance_sum += distance;
        if (given.calories > 0)
            calories += given.calories;
        if (heart_rate != 0) {
            // Each lap's rate is weighted by its duration; this average is used only when no point
            // carries a heart rate.
            heart_rate_time += heart_rate * static_cast<double>(ends[i] - previous);
            heart_rate_weight += static_cast<double>(ends[i] - previous);
        }
        if (given.max_speed > 0)
            max_speed = std::max(max_speed, clamped<uint16_t>(given.max_speed * 36.0));
        if (is_valid_heart_rate(given.max_heart_rate))
            max_heart_rate = std::max(max_heart_rate, given.max_heart_rate);
    }

    SessionSummary& s = workout.summary;
    const StoredDateTime local =
        datetime_from_seconds(start / 100 + time_zone_offset).value_or(datetime_of(start));
    s.set_start(local.year, local.month, local.day, local.hour, local.minute, local.second);
    s.set_lap_count(static_cast<uint8_t>(ends.size() & 0xFF));
    int64_t total = ends.empty() ? 0 : ends.back() - start;
    if (ends.empty() && !track_.empty())
        total = std::max<int64_t>(point_hundredths_of(track_.at(track_.size() - 1)) - start, 0);
    const int64_t total_seconds = total / 100;
    s.set_total_time(static_cast<uint8_t>(std::min<int64_t>(total_seconds / 3600, 255)),
                     static_cast<uint8_t>(total_seconds / 60 % 60),
                     static_cast<uint8_t>(total_seconds % 60));
    // With file laps the lap distances are summed, so a file's lap metres win; GPX segments and
    // plain tracks use the sum over the points.
    const uint64_t distance = laps_.empty() ? all.distance : lap_distance_sum;
    s.set_total_distance(static_cast<uint32_t>(std::min<uint64_t>(distance, UINT32_MAX)));
    s.set_avg_speed(average_speed(distance, total));
    s.set_max_speed(max_speed);
    int avg_heart_rate = all.average_heart_rate();
    if (avg_heart_rate == 0 && heart_rate_weight > 0)
        avg_heart_rate = static_cast<int>(std::lround(heart_rate_time / heart_rate_weight));
    s.set_heart_rates(static_cast<uint8_t>(avg_heart_rate), static_cast<uint8_t>(max_heart_rate),
                      static_cast<uint8_t>(all.min_heart_rate));
    s.set_calories(clamped<uint32_t>(calories * 100));

    // The track and name are moved out, so the builder holds nothing usable after finish.
    out.track = std::move(track_);
    out.name = std::move(name_);
    return kXmlImportOk;
}

}  // namespace kestrun
