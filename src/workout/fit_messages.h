#pragma once

#include <cstdint>

#include "workout/fit_decoder.h"
#include "workout/imported_workout.h"

// The FIT messages an activity import takes and the values read from them, scaled to metres,
// seconds and metres per second. Times stay in FIT seconds (since 1989-12-31 00:00 UTC) until
// the reader has placed any device-relative ones.
namespace kestrun {

constexpr uint16_t kFitFileIdMessage = 0;
constexpr uint16_t kFitSessionMessage = 18;
constexpr uint16_t kFitLapMessage = 19;
constexpr uint16_t kFitRecordMessage = 20;
constexpr uint16_t kFitActivityMessage = 34;
constexpr uint16_t kFitTimestampCorrelationMessage = 162;
constexpr uint64_t kFitActivityFile = 4;

// Seconds from the FIT epoch to 2000-01-01 00:00 UTC.
constexpr int64_t kFitSecondsBefore2000 = 315619200;

struct FitRecordValues {
    int64_t time = -1;
    bool has_position = false;
    int32_t latitude = 0;  // semicircles
    int32_t longitude = 0;
    bool has_altitude = false;
    double altitude = 0;
    int heart_rate = 0;
    double distance = -1;
    double speed = -1;
    int cadence = -1;
};

// The distance a record's packed speed-and-distance field adds up, 12 bits at a time.
struct FitDistanceSum {
    unsigned last = 0;
    double metres = 0;
};

FitRecordValues parse_fit_record(const FitMessage& message, FitDistanceSum& sum);
// A lap or a session's totals; `start` in FIT seconds.
XmlLapValues parse_fit_lap(const FitMessage& message);
XmlLapValues parse_fit_session(const FitMessage& message);

double fit_semicircles_to_degrees(int32_t semicircles);
// Hundredths after 2000-01-01 UTC, or -1 for a time before it.
int64_t fit_time_to_hundredths(int64_t fit_seconds);

}  // namespace kestrun
