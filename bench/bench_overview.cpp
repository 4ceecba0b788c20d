// The training overview against its floors, in one run: totals by month of 10,000 workouts
// beside the library scan of the same library (target: at most 2 times), and the records of 100
// GPS workouts of 10,000 points beside reading their tracks (target: at most 1.5 times).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "settings/library_state.h"
#include "support.h"
#include "workout/library.h"
#include "workout/summary_cache.h"
#include "workout/track_log_file.h"
#include "workout/training_records.h"
#include "workout/training_totals.h"
#include "workout/workout_file.h"
#include "workout/workout_summaries.h"

namespace {

using namespace kestrun;
namespace fs = std::filesystem;

// A Track Log v2.3U: header, name block, count block, summary, laps and points.
void write_workout(const std::string& path, const SessionSummary& summary, int laps,
                   const std::vector<TrackPoint>& points) {
    std::vector<uint8_t> bytes(kHeaderSize, 0);
    const std::string text = std::string(kTrackLogV23Text) + "\x0D\x0A\x1A\xAA\x55\x01\x01";
    std::copy(text.begin(), text.end(), bytes.begin());
    uint8_t block[kLongNameBlockSize] = {};
    build_long_name_block(block, "1.00", "Lauf am Morgen");
    bytes.insert(bytes.end(), block, block + sizeof block);
    uint8_t counts[kCountBlockSize] = {};
    write_u32_le(counts, static_cast<uint32_t>(points.size()));
    bytes.insert(bytes.end(), counts, counts + sizeof counts);
    bytes.insert(bytes.end(), summary.bytes.begin(), summary.bytes.end());
    for (int i = 0; i < laps; ++i) {
        LapRecord lap;
        lap.set_split(0, static_cast<uint8_t>(i + 1), 0, 0);
        bytes.insert(bytes.end(), lap.bytes.begin(), lap.bytes.end());
    }
    for (const TrackPoint& p : points) {
        bytes.insert(bytes.end(), p.bytes.begin(), p.bytes.end());
        bytes.insert(bytes.end(), kPointSlotSize - TrackPoint::kSize, 0xAA);
    }
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A track of one point a second, 3 m apart, starting on the workout's day.
std::vector<TrackPoint> track(int points, const StoredDateTime& start) {
    std::vector<TrackPoint> out(static_cast<std::size_t>(points));
    const int64_t first = seconds_since_2000(start);
    for (int i = 0; i < points; ++i) {
        auto t = datetime_from_seconds(first + i);
        TrackPoint& p = out[static_cast<std::size_t>(i)];
        p.set_datetime(t->year, t->month, t->day, t->hour, t->minute, t->second);
        p.set_longitude(100000000 + i * 30);
        p.set_latitude(500000000);
        p.set_step_distance(i ? static_cast<uint16_t>(25 + i % 10) : 0);
        p.set_heart_rate(static_cast<uint8_t>(120 + i % 50));
    }
    return out;
}

// `files` workouts over the months of 2001..2020; every `gps_every`-th has `points` points.
LibraryPaths make_library(const std::string& name, int files, int gps_every, int points) {
    LibraryPaths paths;
    paths.data_path = bench::temp_library() + "/" + name;
    fs::create_directories(paths.user_folder() + "/PathLib");
    const int months = 20 * 12;
    for (int i = 0; i < files; ++i) {
        const int m = i % months;
        StoredDateTime start{static_cast<uint8_t>(1 + m / 12),
                             static_cast<uint8_t>(1 + m % 12),
                             static_cast<uint8_t>(1 + i / months % 28),
                             static_cast<uint8_t>(i / months / 28 % 24),
                             0,
                             0};
        SessionSummary summary;
        summary.set_start(start.year, start.month, start.day, start.hour, start.minute,
                          start.second);
        summary.set_total_time(1, static_cast<uint8_t>(i % 60), 0);
        summary.set_total_distance(static_cast<uint32_t>(100000 + i));
        summary.set_lap_count(5);
        const bool gps = i % gps_every == 0;
        write_workout(paths.workout_folder() + "/" + start_file_name(start, "tkl").substr(0, 4) +
                          "/" + start_file_name(start, "tkl").substr(4, 2) + "/" +
                          start_file_name(start, "tkl"),
                      summary, 5, gps ? track(points, start) : std::vector<TrackPoint>{});
    }
    return paths;
}

const LibraryPaths& totals_library() {
    static const LibraryPaths paths = make_library("totals", 10000, 10, 600);
    return paths;
}

const LibraryPaths& records_library() {
    static const LibraryPaths paths = make_library("records", 100, 1, 10000);
    return paths;
}

// The library scan of the same library, timed.
double time_scan() {
    library_state().set_paths(totals_library());
    auto start = std::chrono::steady_clock::now();
    scan_library();
    benchmark::DoNotOptimize(library_index().years.data());
    return bench::milliseconds_since(start);
}

// Totals by month beside the scan, the two timed in turns so that both see the same load.
// Argument 1: with the summary cache, filled by one overview before the timing (the usual case:
// the library was looked at before); 0: every file opened and read.
void BM_TotalsByMonthAgainstScan(benchmark::State& state) {
    const std::string cache = state.range(0) ? bench::temp_library() + "/cache" : std::string();
    read_library_summaries(totals_library(), false, 0, cache);
    double scan = 0;
    double totals_ms = 0;
    std::size_t periods = 0;
    uint32_t workouts = 0;
    for (auto _ : state) {
        scan += time_scan();
        auto start = std::chrono::steady_clock::now();
        TrainingTotals totals = training_totals(
            read_library_summaries(totals_library(), false, 0, cache), TotalsPeriod::kMonth);
        totals_ms += bench::milliseconds_since(start);
        periods = totals.periods.size();
        workouts = totals.total.workouts;
    }
    if (workouts != 10000 || periods != 240)
        state.SkipWithError("the totals missed workouts");
    const double n = static_cast<double>(state.iterations());
    state.counters["scan_ms"] = scan / n;
    state.counters["totals_ms"] = totals_ms / n;
    state.counters["x_scan"] = totals_ms / scan;
}

// The floor: the tracks of the same workouts read with the track log reader.
double time_read_tracks(const std::vector<std::string>& paths) {
    auto start = std::chrono::steady_clock::now();
    std::size_t points = 0;
    for (const std::string& path : paths) {
        TrackLog track;
        Workout workout;
        HeaderTimeShift shift;
        std::string name;
        read_track_log(path, &track, &workout, &shift, &name);
        points += track.size();
    }
    benchmark::DoNotOptimize(points);
    return bench::milliseconds_since(start);
}

// Records of 100 GPS workouts of 10,000 points beside reading their tracks, in turns.
void BM_RecordsAgainstReadingTracks(benchmark::State& state) {
    std::vector<std::string> paths;
    for (const WorkoutSummary& w : read_library_summaries(records_library(), false, 0))
        paths.push_back(w.path());
    double read = 0;
    double records_ms = 0;
    bool reached = false;
    for (auto _ : state) {
        read += time_read_tracks(paths);
        auto start = std::chrono::steady_clock::now();
        std::vector<WorkoutSummary> workouts = read_library_summaries(records_library(), false, 0);
        TrainingRecords records = training_records(workouts, read_workout_steps);
        records_ms += bench::milliseconds_since(start);
        reached = records.best[4].workout != nullptr;  // 10 km within 10,000 points of ~30 m
    }
    if (paths.size() != 100 || !reached)
        state.SkipWithError("the records missed workouts or the 10 km");
    const double n = static_cast<double>(state.iterations());
    state.counters["read_tracks_ms"] = read / n;
    state.counters["records_ms"] = records_ms / n;
    state.counters["x_read_tracks"] = records_ms / read;
}

BENCHMARK(BM_TotalsByMonthAgainstScan)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("cached")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_RecordsAgainstReadingTracks)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
