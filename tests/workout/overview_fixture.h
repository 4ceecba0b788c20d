#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "workout/file_fixture.h"

// Workout files for the training overview, built from the byte tables: a v2.3U track log with a
// summary, a v3.0U track without one, and a Lap File v2.0U.
namespace kestrun::testing {

// A summary started at the local time given, lasting `seconds`, over `tenths` of a metre.
inline SessionSummary overview_summary(int year, int month, int day, int hour, uint32_t seconds,
                                       uint32_t tenths) {
    SessionSummary s;
    s.set_start(static_cast<uint8_t>(year - 2000), static_cast<uint8_t>(month),
                static_cast<uint8_t>(day), static_cast<uint8_t>(hour), 0, 0);
    s.set_total_time(static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                     static_cast<uint8_t>(seconds % 60));
    s.set_total_distance(tenths);
    return s;
}

// A point `second` seconds after 2011-02-07 08:00:00 UTC, `step` tenths of a metre after the
// previous one.
inline TrackPoint overview_point(int second, uint16_t step, uint8_t heart_rate = 0) {
    TrackPoint p;
    int64_t s = 8 * 3600 + second;
    p.set_datetime(11, 2, static_cast<uint8_t>(7 + s / 86400), static_cast<uint8_t>(s / 3600 % 24),
                   static_cast<uint8_t>(s / 60 % 60), static_cast<uint8_t>(s % 60));
    p.set_longitude(100000000);
    p.set_latitude(500000000);
    p.set_step_distance(step);
    p.set_heart_rate(heart_rate);
    return p;
}

inline std::vector<uint8_t> track_log_v23(std::u16string_view name, const SessionSummary& summary,
                                          const std::vector<TrackPoint>& points = {}) {
    FileBytes f;
    f.header("<< Watch Track Log File v2.3U", kOldTrailer)
        .name_block(144, 128, "1.00", utf16le(name))
        .count_block(static_cast<uint32_t>(points.size()))
        .summary(summary);
    for (const TrackPoint& p : points)
        f.point(p);
    return f.bytes();
}

inline std::vector<uint8_t> track_only_v30(std::u16string_view name,
                                           const std::vector<TrackPoint>& points) {
    FileBytes f;
    f.header("<< Watch Track Log File v3.0U", std::string("\x0A\x1A\xAA\x55\x01\x01", 6))
        .name_block(144, 128, "", utf16le(name))
        .count_block(static_cast<uint32_t>(points.size()));
    for (const TrackPoint& p : points)
        f.point(p);
    return f.bytes();
}

inline std::vector<uint8_t> lap_file_v20(std::u16string_view name, const SessionSummary& summary) {
    FileBytes f;
    f.header("<< Watch Lap File v2.0U").name_block(144, 128, "", utf16le(name)).summary(summary);
    return f.bytes();
}

// Writes `bytes` at `folder`/`relative`, making the folders on the way.
inline std::string put_workout(const std::string& folder, const std::string& relative,
                               const std::vector<uint8_t>& bytes) {
    std::string path = folder + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    write_bytes(path, bytes);
    return path;
}

}  // namespace kestrun::testing
