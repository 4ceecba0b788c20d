/*
 * Builds the small workouts the GPX and TCX tests export, and reads and writes files as raw bytes.
 * lap and point each fill one record; three_point_workout supplies the summary and laps and
 * three_point_track the points, which are meant to be used together, while stopwatch_workout has
 * laps and no points. write_workout_file turns a workout and its track into a track log file for
 * the command-line runs.
 */
#include "fixtures.h"

#include <fstream>
#include <sstream>

#include "workout/file_writers.h"

namespace kestrun::gpx_testing {
namespace {

LapRecord lap(uint8_t seconds, uint8_t hundredths_bcd, uint32_t distance, uint8_t heart_rate) {
    // The split has 0 hours and 0 minutes, and its hundredths are BCD, so lap(1, 0x50, ...) ends
    // at 1.50 s.
    LapRecord record;
    record.set_split(0, 0, seconds, hundredths_bcd);
    record.set_distance(distance);
    record.set_avg_heart_rate(heart_rate);
    return record;
}

TrackPoint point(uint8_t second, int32_t lat, int32_t lon, int16_t altitude, uint16_t step,
                 uint16_t speed, uint8_t heart_rate) {
    // Each point is dated year 11, 7 February, 07:25 plus the given second, with six satellites.
    TrackPoint p;
    p.set_satellites(6);
    p.set_datetime(11, 2, 7, 7, 25, second);
    p.set_latitude(lat);
    p.set_longitude(lon);
    p.set_altitude(altitude);
    p.set_step_distance(step);
    p.set_speed(speed);
    p.set_heart_rate(heart_rate);
    return p;
}

}  // namespace

Workout three_point_workout() {
    Workout workout;
    workout.summary.set_start(11, 2, 7, 8, 25, 50);
    workout.summary.set_lap_count(2);
    workout.summary.set_total_time(0, 0, 3);
    workout.summary.set_total_distance(80);
    workout.summary.set_max_speed(110);
    workout.summary.set_heart_rates(145, 150, 140);
    workout.summary.set_calories(12345);
    workout.add_lap(lap(1, 0x50, 50, 140));
    // Splits are running totals, so this lap ending at 3.00 s lasts 1.50 s.
    workout.add_lap(lap(3, 0x00, 30, 150));
    return workout;
}

TrackLog three_point_track() {
    TrackLog track;
    track.add(point(50, 473700000, 85400000, 410, 0, 1080, 140));
    track.add(point(51, 473700300, 85400500, 411, 30, 1100, 141));
    // A longitude of -1 lies just west of Greenwich; a heart rate of 0 means none, and the
    // altitude is below zero.
    track.add(point(52, 473700550, -1, -3, 25, 900, 0));
    return track;
}

Workout stopwatch_workout() {
    Workout workout;
    workout.summary.set_start(11, 2, 7, 8, 25, 50);
    workout.summary.set_lap_count(2);
    workout.add_lap(lap(12, 0x34, 0, 0));
    // The second lap ends at 58.10 s, so it lasts 58.10 - 12.34 = 45.76 s.
    workout.add_lap(lap(58, 0x10, 0, 0));
    return workout;
}

void write_workout_file(const std::string& path, const Workout& workout, const TrackLog& track) {
    // The name holds & and < so that the writers' escaping is exercised.
    write_track_log_v23_to(path, workout, track, "Track & field <1>", 0);
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string& path, const std::string& text) {
    // Binary mode writes the bytes as given, with no line-end translation.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace kestrun::gpx_testing
