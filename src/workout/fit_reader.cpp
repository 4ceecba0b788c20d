/*
 * Decodes a FIT stream with ActivityHandler and turns the activity files in it into an
 * ImportedWorkout. The handler watches each file's file_id to know whether the messages after it
 * belong to an activity, feeds records with absolute times straight to the builder, and holds
 * records with device-relative times, laps and sessions until the decoder is done. It also
 * collects the clock shifts a file may give; finish then places every held time, adds laps and
 * session totals, and lets the builder complete the workout. read_with maps a decoder failure or
 * an overflow to an import code before finish is reached.
 */
#include "workout/fit_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "workout/fit_decoder.h"
#include "workout/fit_messages.h"
#include "workout/record_io.h"

namespace kestrun {
namespace {

constexpr uint8_t kFileType = 0;
constexpr uint8_t kSystemTimestamp = 1;    // timestamp_correlation
constexpr uint8_t kActivityLocalTime = 5;  // activity

bool is_relative(int64_t fit_seconds) {
    return fit_seconds >= 0 && fit_seconds < kFitMinAbsoluteTime;
}

class ActivityHandler : public FitHandler {
public:
    ImportedWorkoutBuilder builder;

    // Each file of a chain must declare itself an activity again before its messages count.
    void begin_file() override { in_activity_ = false; }

    bool message(const FitMessage& m) override {
        if (m.global == kFitFileIdMessage) {
            // A file_id lacking the file type counts as not an activity.
            in_activity_ = m.unsigned_value(kFileType) == kFitActivityFile;
            any_activity_ = any_activity_ || in_activity_;
            return true;
        }
        if (!in_activity_)
            return true;
        switch (m.global) {
            case kFitRecordMessage:
                return add_record(parse_fit_record(m, distance_sum_));
            // Laps past the most a workout file holds are passed over, as the GPX segments are.
            case kFitLapMessage:
                if (laps_.size() < ImportedWorkoutBuilder::kMaxLaps)
                    laps_.push_back(parse_fit_lap(m));
                return true;
            case kFitSessionMessage:
                if (sessions_.size() < ImportedWorkoutBuilder::kMaxLaps)
                    sessions_.push_back(parse_fit_session(m));
                return true;
            case kFitTimestampCorrelationMessage: {
                const auto system = m.unsigned_value(kSystemTimestamp);
                // Only a correlation pairing an absolute time stamp with a relative system time is
                // kept: a time stamp of 1000000000 and a system time of 5000 give a shift of
                // 999995000, so a record at 5100 lands at 1000000100. A later correlation replaces
                // an earlier one.
                if (system && m.timestamp >= kFitMinAbsoluteTime &&
                    is_relative(static_cast<int64_t>(*system)))
                    correlation_ = m.timestamp - static_cast<int64_t>(*system);
                return true;
            }
            case kFitActivityMessage: {
                const auto local = m.unsigned_value(kActivityLocalTime);
                // The reverse pairing: the activity's own time stamp is relative and its local
                // time absolute, giving a shift into local time.
                if (local && *local >= kFitMinAbsoluteTime && is_relative(m.timestamp))
                    local_correlation_ = static_cast<int64_t>(*local) - m.timestamp;
                return true;
            }
            default:
                return true;
        }
    }

    // True when the held points overflowed or the builder reports itself full.
    bool too_many() const { return too_many_ || builder.full(); }

    int finish(int32_t time_zone_offset, ImportedWorkout& out) {
        if (!any_activity_)
            return kFitImportNotActivity;
        // Relative times are placed by a correlation of both clocks, else by the activity's
        // local time stamp taken in the user's zone.
        std::optional<int64_t> shift = correlation_;
        // Local time less the zone offset is UTC; this shift is used only when no correlation
        // came.
        if (!shift && local_correlation_)
            shift = *local_correlation_ - time_zone_offset;
        bool unplaced = false;
        // Negative times stay -1, absolute ones convert directly and relative ones need a shift; a
        // relative time with none is marked, so the import fails only after every point, lap and
        // session start has been tried.
        auto place = [&](int64_t fit_seconds) -> int64_t {
            if (fit_seconds < 0)
                return -1;
            if (!is_relative(fit_seconds))
                return fit_time_to_hundredths(fit_seconds);
            if (!shift) {
                unplaced = true;
                return -1;
            }
            return fit_time_to_hundredths(fit_seconds + *shift);
        };
        // Held points go in after every absolute one already added during decoding, still counted
        // against the builder's limit.
        for (const FitRecordValues& record : pending_) {
            if (!add_point(record, place(record.time)))
                return kXmlImportTooManyPoints;
        }
        for (XmlLapValues lap : laps_) {
            lap.start = place(lap.start);
            builder.add_lap(lap);
        }
        if (!sessions_.empty()) {
            builder.set_start(place(sessions_.front().start));
            builder.set_totals(sum_of_sessions());
        }
        if (unplaced)
            return kFitImportNoClock;
        return builder.finish(time_zone_offset, out);
    }

private:
    bool add_record(const FitRecordValues& record) {
        // Records without both coordinates or without a time stamp are dropped.
        if (!record.has_position || record.time < 0)
            return true;
        if (is_relative(record.time)) {
            // Kept until the file tells where the device's clock stands.
            if (pending_.size() >= ImportedWorkoutBuilder::kMaxPoints) {
                too_many_ = true;
                return false;
            }
            pending_.push_back(record);
            return true;
        }
        return add_point(record, fit_time_to_hundredths(record.time));
    }

    bool add_point(const FitRecordValues& record, int64_t time) {
        XmlPointValues point;
        point.time = time;
        point.has_position = true;
        point.latitude = fit_semicircles_to_degrees(record.latitude);
        point.longitude = fit_semicircles_to_degrees(record.longitude);
        point.has_elevation = record.has_altitude;
        point.elevation = record.altitude;
        point.heart_rate = record.heart_rate;
        point.speed = record.speed;
        point.distance = record.distance;
        return builder.add_point(point);
    }

    // One session's totals as they are; several sessions' added up, their peaks the highest
    // and their average heart rate weighted by time.
    XmlLapValues sum_of_sessions() const {
        // A single session is returned unchanged, its own average heart rate included.
        if (sessions_.size() == 1)
            return sessions_.front();
        XmlLapValues sum;
        double heart_rate_time = 0;
        double heart_rate_weight = 0;
        for (const XmlLapValues& s : sessions_) {
            // max(..., 0.0) starts a total from zero the first time a session has it, so a total
            // no session gave keeps its default.
            if (s.seconds >= 0)
                sum.seconds = std::max(sum.seconds, 0.0) + s.seconds;
            if (s.metres >= 0)
                sum.metres = std::max(sum.metres, 0.0) + s.metres;
            if (s.calories >= 0)
                sum.calories = std::max(sum.calories, 0.0) + s.calories;
            sum.max_speed = std::max(sum.max_speed, s.max_speed);
            sum.max_heart_rate = std::max(sum.max_heart_rate, s.max_heart_rate);
            // With 600 s at 140 and 1200 s at 150 the average is 264000 / 1800 = 146.67, rounded
            // to 147 by the added 0.5; sessions lacking a heart rate or a time do not weigh in.
            if (s.avg_heart_rate > 0 && s.seconds > 0) {
                heart_rate_time += s.avg_heart_rate * s.seconds;
                heart_rate_weight += s.seconds;
            }
        }
        if (heart_rate_weight > 0)
            sum.avg_heart_rate = static_cast<int>(heart_rate_time / heart_rate_weight + 0.5);
        return sum;
    }

    bool in_activity_ = false;
    bool too_many_ = false;
    bool any_activity_ = false;
    FitDistanceSum distance_sum_;
    std::vector<FitRecordValues> pending_;
    std::vector<XmlLapValues> laps_;
    std::vector<XmlLapValues> sessions_;
    std::optional<int64_t> correlation_;
    std::optional<int64_t> local_correlation_;
};

// kFitDamaged, and kFitStopped from a stop the limit did not cause, both become kFitImportDamaged.
int import_code(int decoded) {
    switch (decoded) {
        case kFitCannotOpen:
            return kXmlImportCannotOpen;
        case kFitNotFit:
            return kFitImportNotFit;
        case kFitBadCrc:
            return kFitImportBadCrc;
        case kFitTruncated:
            return kFitImportTruncated;
        default:
            return kFitImportDamaged;
    }
}

template <typename Decode>
int read_with(Decode decode, int32_t time_zone_offset, ImportedWorkout& out) {
    ActivityHandler handler;
    const int decoded = decode(handler);
    // Checked before the decode result, because reaching the limit is what stopped the decoding
    // and would otherwise read as damage.
    if (handler.too_many())
        return kXmlImportTooManyPoints;
    if (decoded != kFitOk)
        return import_code(decoded);
    return handler.finish(time_zone_offset, out);
}

}  // namespace

int read_fit(std::string_view bytes, int32_t time_zone_offset, ImportedWorkout& out) {
    return read_with([&](FitHandler& h) { return decode_fit(bytes, h); }, time_zone_offset, out);
}

int read_fit_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out) {
    return read_with([&](FitHandler& h) { return decode_fit_file(path, h); }, time_zone_offset,
                     out);
}

bool is_fit_file(const std::string& path) {
    return file_extension(path) == "fit";
}

}  // namespace kestrun
