/*
 * Turns decoded FIT record, lap and session messages into plain values in metres, seconds and
 * metres per second, and converts FIT positions and times for the workout builder. Each field is
 * read through FitMessage's unsigned or signed accessor, so an absent or invalid field comes back
 * as a fallback rather than a value. Record parsing carries one FitDistanceSum across calls, so
 * records must be passed in file order with one sum per activity.
 */
#include "workout/fit_messages.h"

namespace kestrun {
namespace {

constexpr uint8_t kRecordLatitude = 0;
constexpr uint8_t kRecordLongitude = 1;
constexpr uint8_t kRecordAltitude = 2;
constexpr uint8_t kRecordHeartRate = 3;
constexpr uint8_t kRecordCadence = 4;
constexpr uint8_t kRecordDistance = 5;
constexpr uint8_t kRecordSpeed = 6;
constexpr uint8_t kRecordSpeedDistance = 8;
constexpr uint8_t kRecordEnhancedSpeed = 73;
constexpr uint8_t kRecordEnhancedAltitude = 78;

// Lap and session fields; both messages number their first totals alike.
constexpr uint8_t kStartTime = 2;
constexpr uint8_t kElapsedTime = 7;
constexpr uint8_t kTimerTime = 8;
constexpr uint8_t kDistance = 9;
constexpr uint8_t kCalories = 11;
constexpr uint8_t kLapMaxSpeed = 14;
constexpr uint8_t kLapAvgHeartRate = 15;
constexpr uint8_t kLapMaxHeartRate = 16;
constexpr uint8_t kLapEnhancedMaxSpeed = 111;
constexpr uint8_t kSessionMaxSpeed = 15;
constexpr uint8_t kSessionAvgHeartRate = 16;
constexpr uint8_t kSessionMaxHeartRate = 17;
constexpr uint8_t kSessionEnhancedMaxSpeed = 125;

// An absent value gives the fallback, which lets a call chain a preferred field onto an older one:
// scaled(enhanced, 1000, scaled(base, 1000)) uses the base field only when the enhanced one is
// missing, and -1 when both are.
double scaled(std::optional<uint64_t> value, double scale, double fallback = -1) {
    return value ? static_cast<double>(*value) / scale : fallback;
}

// Laps and sessions keep their totals under the same numbers but their peaks and heart rates under
// different ones, so callers pass those four numbers in. Times divide by 1000 and distance by 100,
// so 90500 in the timer field becomes 90.5 s.
XmlLapValues parse_totals(const FitMessage& m, uint8_t max_speed, uint8_t enhanced_max_speed,
                          uint8_t avg_heart_rate, uint8_t max_heart_rate) {
    XmlLapValues v;
    if (const auto start = m.unsigned_value(kStartTime))
        v.start = static_cast<int64_t>(*start);
    v.seconds = scaled(m.unsigned_value(kTimerTime), 1000);
    v.elapsed = scaled(m.unsigned_value(kElapsedTime), 1000);
    v.metres = scaled(m.unsigned_value(kDistance), 100);
    v.calories = scaled(m.unsigned_value(kCalories), 1);
    v.max_speed = scaled(m.unsigned_value(enhanced_max_speed), 1000,
                         scaled(m.unsigned_value(max_speed), 1000));
    v.avg_heart_rate = static_cast<int>(m.unsigned_value(avg_heart_rate).value_or(0));
    v.max_heart_rate = static_cast<int>(m.unsigned_value(max_heart_rate).value_or(0));
    return v;
}

}  // namespace

FitRecordValues parse_fit_record(const FitMessage& m, FitDistanceSum& sum) {
    FitRecordValues v;
    v.time = m.timestamp;
    const auto latitude = m.signed_value(kRecordLatitude);
    const auto longitude = m.signed_value(kRecordLongitude);
    v.has_position = latitude && longitude;
    if (v.has_position) {
        v.latitude = static_cast<int32_t>(*latitude);
        v.longitude = static_cast<int32_t>(*longitude);
    }
    // The enhanced altitude is preferred; both divide by 5 and drop 500, so a stored 2500 gives 0
    // m.
    auto altitude = m.unsigned_value(kRecordEnhancedAltitude);
    if (!altitude)
        altitude = m.unsigned_value(kRecordAltitude);
    if (altitude) {
        v.has_altitude = true;
        v.altitude = static_cast<double>(*altitude) / 5.0 - 500.0;
    }
    v.heart_rate = static_cast<int>(m.unsigned_value(kRecordHeartRate).value_or(0));
    if (const auto cadence = m.unsigned_value(kRecordCadence))
        v.cadence = static_cast<int>(*cadence);
    v.distance = scaled(m.unsigned_value(kRecordDistance), 100);
    v.speed = scaled(m.unsigned_value(kRecordEnhancedSpeed), 1000,
                     scaled(m.unsigned_value(kRecordSpeed), 1000));

    // Speed in hundredths of m/s (12 bits) and distance in sixteenths of a metre (12 bits,
    // rolling over), packed into three bytes by devices that save space.
    const FitField* packed = m.find(kRecordSpeedDistance);
    if (packed && packed->size == 3) {
        const uint8_t* b = packed->data;
        // With bytes 0x2C 0x31 0x05, speed is 0x2C | 0x1 << 8 = 300, that is 3.00 m/s, and
        // distance is 0x3 | 0x05 << 4 = 83 sixteenths.
        const unsigned speed = b[0] | (b[1] & 0x0Fu) << 8;
        const unsigned distance = (b[1] >> 4) | static_cast<unsigned>(b[2]) << 4;
        if (v.speed < 0)
            v.speed = speed / 100.0;
        // The masked difference survives a rollover: from a last of 4090 to 10 the step is 16,
        // adding 1 m. The packed values fill in only what the plain fields left at -1.
        sum.metres += ((distance - sum.last) & 0xFFFu) / 16.0;
        sum.last = distance;
        if (v.distance < 0)
            v.distance = sum.metres;
    }
    return v;
}

XmlLapValues parse_fit_lap(const FitMessage& m) {
    return parse_totals(m, kLapMaxSpeed, kLapEnhancedMaxSpeed, kLapAvgHeartRate, kLapMaxHeartRate);
}

XmlLapValues parse_fit_session(const FitMessage& m) {
    return parse_totals(m, kSessionMaxSpeed, kSessionEnhancedMaxSpeed, kSessionAvgHeartRate,
                        kSessionMaxHeartRate);
}

// 2^31 semicircles make 180 degrees, so 1073741824 gives 90.
double fit_semicircles_to_degrees(int32_t semicircles) {
    return static_cast<double>(semicircles) * (180.0 / 2147483648.0);
}

// kFitSecondsBefore2000 + 60 gives 6000.
int64_t fit_time_to_hundredths(int64_t fit_seconds) {
    if (fit_seconds < kFitSecondsBefore2000)
        return -1;
    return (fit_seconds - kFitSecondsBefore2000) * 100;
}

}  // namespace kestrun
