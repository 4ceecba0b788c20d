/*
 * Turns track points into TrackSteps, one time in seconds and one running distance in millimetres
 * per point. The points come either from a TrackLog already in memory or straight from the bytes
 * of a track log file. Both paths hand each point's six date-time bytes and its step distance to
 * StepBuilder. StepBuilder works out the seconds of a day once per date, clears times_ascending on
 * an invalid or backward time, and adds up the distance. read_track_steps clears its output first,
 * while track_steps appends to what is already there.
 */
#include "workout/track_steps.h"

#include <cstring>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "workout/record_io.h"
#include "workout/value_rules.h"
#include "workout/workout_file.h"

namespace kestrun {
namespace {

// Adds one point from its date-time bytes (year - 2000, month, day, hour, minute, second) and
// its step distance. Points come a few seconds apart: a day's number is worked out once per date.
class StepBuilder {
public:
    explicit StepBuilder(TrackSteps& out) : out_(out) {}

    void add(const uint8_t* datetime, uint16_t step) {
        // Year, month and day packed into one 24-bit key: year 11, month 2, day 7 gives 0x0B0207.
        const uint32_t date =
            uint32_t{datetime[0]} << 16 | uint32_t{datetime[1]} << 8 | datetime[2];
        // Consecutive points usually share a date, so the day's seconds are only recomputed when
        // the key changes.
        if (date != last_date_) {
            last_date_ = date;
            // An invalid date makes every point of that date invalid, whatever its time of day.
            day_start_ = is_valid_datetime(datetime[0], datetime[1], datetime[2], 0, 0, 0)
                             ? seconds_since_2000({datetime[0], datetime[1], datetime[2], 0, 0, 0})
                             : TrackSteps::kNoTime;
        }
        // Hours must be below 24 here, but minutes and seconds pass up to 60.
        const bool valid = day_start_ != TrackSteps::kNoTime && datetime[3] < 24 &&
                           datetime[4] <= 60 && datetime[5] <= 60;
        // For 07:08:30 this is day_start_ + 7*3600 + 8*60 + 30 = day_start_ + 25710.
        const int64_t t = valid ? day_start_ + datetime[3] * 3600 + datetime[4] * 60 + datetime[5]
                                : TrackSteps::kNoTime;
        // Once cleared, times_ascending stays false for the rest of the output, which sends
        // best_efforts to its any-order scan.
        if (!valid || (!out_.seconds.empty() && t < out_.seconds.back()))
            out_.times_ascending = false;
        // The first point of an empty output covers 0 mm whatever its step. Each later point adds
        // its step times 100, since steps are 0.1 m: steps 0, 25, 30 give 0, 2500 and 5500 mm.
        covered_ = out_.millimetres.empty() ? 0 : covered_ + step * uint64_t{100};
        out_.seconds.push_back(t);
        out_.millimetres.push_back(covered_);
    }

private:
    // The builder writes through this reference, so the TrackSteps must outlive it.
    TrackSteps& out_;
    // This key cannot equal any 24-bit date key, so the first point always computes its day.
    uint32_t last_date_ = 0xFFFFFFFF;
    int64_t day_start_ = TrackSteps::kNoTime;
    uint64_t covered_ = 0;
};

}  // namespace

void track_steps(const TrackLog& track, TrackSteps& out) {
    StepBuilder builder(out);
    // Room for this track's points on top of what the output already holds.
    out.seconds.reserve(out.seconds.size() + track.size());
    out.millimetres.reserve(out.millimetres.size() + track.size());
    // Each point's date-time bytes start at offset 2 of its stored bytes.
    for (const TrackPoint& p : track.points())
        builder.add(&p.bytes[2], p.step_distance());
}

bool read_track_steps(const std::string& path, TrackSteps& out) {
    // A failed read leaves an empty, ascending TrackSteps behind.
    out.clear();
    std::string data;
    if (read_whole_file(path, data, kMaxWorkoutFileBytes) != 0 || data.size() < kHeaderSize)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    int kind = 0;
    int version = 0;
    detect_header(bytes, kind, version);
    // Header, name block, count block, then the summary and its laps: the layout the reader of
    // track logs follows.
    std::size_t at = kHeaderSize + name_block_size(kind, version);
    // The count block must fit before its point count can be read.
    if (data.size() < at + kCountBlockSize)
        return false;
    const uint8_t* counts = bytes + at;
    // The first four bytes of the count block are the declared number of points, little-endian.
    const uint32_t point_count = read_u32_le(counts);
    at += kCountBlockSize;
    if (version_has_summary(kind, version)) {
        if (data.size() < at + SessionSummary::kSize)
            return false;
        // When "LAP" and its zero stand at offset 4 of the count block, the lap count is the
        // 16-bit word at offset 8. Otherwise it is byte 2 of the summary.
        std::size_t laps =
            std::memcmp(counts + 4, "LAP", 4) == 0 ? read_u16_le(counts + 8) : bytes[at + 2];
        // The summary and its laps are skipped, leaving the points.
        at += SessionSummary::kSize + laps * LapRecord::kSize;
    }
    // Counts the point slots whose first TrackPoint::kSize bytes fit, so a cut last slot still
    // counts when its point is whole. Say a slot is 32 bytes, a point 24 bytes and 88 bytes
    // remain: (88 + 8) / 32 = 3, and the third point ends exactly at byte 88.
    const std::size_t available =
        data.size() < at ? 0
                         : (data.size() - at + kPointSlotSize - TrackPoint::kSize) / kPointSlotSize;
    // A declared count larger than the file holds is cut to the points present.
    const std::size_t points = std::min<std::size_t>(point_count, available);
    out.seconds.reserve(points);
    out.millimetres.reserve(points);
    StepBuilder builder(out);
    for (std::size_t i = 0; i < points; ++i) {
        const uint8_t* point = bytes + at + i * kPointSlotSize;
        // Each point's step distance is the little-endian word at offset 22 of its slot.
        builder.add(point + 2, read_u16_le(point + 22));
    }
    // A file with no complete point still succeeds, with empty steps.
    return true;
}

}  // namespace kestrun
