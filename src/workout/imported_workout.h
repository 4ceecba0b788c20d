#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workout/record_io.h"
#include "workout/workout.h"
#include "workout/workout_file.h"

// A workout read from a GPX or TCX file, and the builder the two readers fill: points become
// track points (UTC, as recorded), the file's laps (TCX) or track segments (GPX, two or more)
// become lap records, and a summary is made from both, its start in local time.
namespace kestrun {

struct ImportedWorkout {
    Workout workout;
    TrackLog track;
    std::string name;
};

constexpr int kXmlImportOk = 0;
constexpr int kXmlImportUnreadable = -1;  // not well-formed, truncated, refused or too large
constexpr int kXmlImportCannotOpen = -2;
constexpr int kXmlImportNoData = -3;         // neither a timed point nor a lap
constexpr int kXmlImportTooManyPoints = -4;  // more points than a track log holds

// One sample as a file gives it. Times are hundredths after 2000-01-01 UTC.
struct XmlPointValues {
    int64_t time = -1;  // -1: none (the point is not kept)
    bool has_position = false;
    double latitude = 0;
    double longitude = 0;
    bool has_elevation = false;
    double elevation = 0;  // metres
    int heart_rate = 0;
    int satellites = -1;
    double speed = -1;     // m/s
    double distance = -1;  // metres from the start
};

// One lap as a TCX or FIT file gives it, or a FIT session's totals; -1 or 0 where the file says
// nothing. `seconds` is the time the watch timed (pauses left out), `elapsed` the time on the
// clock.
struct XmlLapValues {
    int64_t start = -1;
    double seconds = -1;
    double elapsed = -1;
    double metres = -1;
    double max_speed = -1;  // m/s
    double calories = -1;
    int avg_heart_rate = 0;
    int max_heart_rate = 0;
};

class ImportedWorkoutBuilder {
public:
    static constexpr std::size_t kMaxLaps = 65535;
    // As many points as a track log the program reads back can hold beside the most laps.
    static constexpr std::size_t kMaxPoints =
        (kMaxWorkoutFileBytes - kHeaderSize - kLongNameBlockSize - kCountBlockSize -
         SessionSummary::kSize - kMaxLaps * LapRecord::kSize) /
        kPointSlotSize;

    // False when the file holds more than a workout file can.
    bool add_point(const XmlPointValues& values);
    bool add_lap(const XmlLapValues& values);
    // A GPX track segment starts with the next point (at most kMaxLaps segments are told apart).
    void begin_segment();
    void set_name(std::string name) { name_ = std::move(name); }
    void set_start(int64_t start) { start_ = start; }
    // Totals that the summary takes instead of those it would sum from the laps and points.
    void set_totals(const XmlLapValues& totals) { totals_ = totals; }
    // True once a point was refused because the track log was full.
    bool full() const { return full_; }
    std::size_t point_count() const { return track_.size(); }

    // kXmlImportOk or kXmlImportNoData. `time_zone_offset` gives the summary's local start.
    int finish(int32_t time_zone_offset, ImportedWorkout& out);

private:
    TrackLog track_;
    std::vector<std::size_t> segment_starts_;
    std::vector<XmlLapValues> laps_;
    std::string name_;
    int64_t start_ = -1;
    XmlLapValues totals_;
    bool full_ = false;
    // The previous point with a position, for step distances.
    bool has_previous_ = false;
    double previous_latitude_ = 0;
    double previous_longitude_ = 0;
    double previous_distance_ = -1;
    int64_t previous_time_ = -1;
};

}  // namespace kestrun
