// Writing and reading back Track Log v2.3U files of 10,000 and 1,000,000 points; the writer
// against write(2) of the same bytes from memory with the same fsyncs, the reader against read(2)
// of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "settings/library_state.h"
#include "support.h"
#include "workout/track_log_file.h"

namespace {

using namespace kestrun;

void make_workout(std::size_t points, Workout& workout, TrackLog& track) {
    workout.summary.set_start(11, 2, 7, 8, 25, 50);
    workout.summary.set_lap_count(10);
    for (int i = 0; i < 10; ++i) {
        LapRecord lap;
        lap.set_split(0, static_cast<uint8_t>(i), 0, 0);
        workout.add_lap(lap);
    }
    track.reserve(points);
    for (std::size_t i = 0; i < points; ++i) {
        TrackPoint p;
        p.set_datetime(11, 2, 7, static_cast<uint8_t>(8 + i / 3600 % 16),
                       static_cast<uint8_t>(i / 60 % 60), static_cast<uint8_t>(i % 60));
        p.set_longitude(static_cast<int32_t>(80000000 + i));
        p.set_latitude(static_cast<int32_t>(470000000 + i));
        p.set_speed(1200);
        p.set_step_distance(33);
        p.set_heart_rate(140);
        track.add(p);
    }
}

std::string written_path(const std::string& file_name) {
    return library_state().workout_folder() + "/" + file_name.substr(0, 4) + "/" +
           file_name.substr(4, 2) + "/" + file_name;
}

// peak_MB is what the measured work added to the memory the process held at `base` (taken right
// after a reset of the peak), so the benchmark's own track in memory does not count.
void report(benchmark::State& state, std::size_t points, const std::string& path,
            std::size_t base) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    const std::size_t peak = bench::peak_resident_bytes();
    state.counters["peak_MB"] = static_cast<double>(peak > base ? peak - base : 0) / 1e6;
}

// Seconds per iteration of each yardstick by size, for the ratios the writer and reader report.
std::map<std::size_t, double>& write_floor() {
    static std::map<std::size_t, double> seconds;
    return seconds;
}
std::map<std::size_t, double>& read_floor() {
    static std::map<std::size_t, double> seconds;
    return seconds;
}

double per_iteration(const benchmark::State& state, std::chrono::steady_clock::time_point start) {
    return bench::milliseconds_since(start) / 1e3 / static_cast<double>(state.iterations());
}

std::size_t reset_peak() {
    // Memory freed by earlier runs goes back to the system first, or reusing it would hide growth.
    ::malloc_trim(0);
    bench::reset_peak_resident();
    return bench::peak_resident_bytes();
}

// The bytes of a track log of `points` points as the writer writes them, made once per size.
const std::string& written_bytes(std::size_t points) {
    static std::map<std::size_t, std::string> kept;
    auto [it, made] = kept.try_emplace(points);
    if (made) {
        Workout workout;
        TrackLog track;
        make_workout(points, workout, track);
        std::string file_name;
        write_track_log(workout, track, "bench", 1.0, file_name);
        const std::string path = written_path(file_name);
        it->second.resize(std::filesystem::file_size(path));
        const int fd = ::open(path.c_str(), O_RDONLY);
        it->second.resize(static_cast<std::size_t>(
            std::max<ssize_t>(::read(fd, it->second.data(), it->second.size()), 0)));
        ::close(fd);
    }
    return it->second;
}

void BM_WriteTrackLog(benchmark::State& state) {
    bench::temp_library();
    auto points = static_cast<std::size_t>(state.range(0));
    Workout workout;
    TrackLog track;
    make_workout(points, workout, track);
    std::string file_name;
    const std::size_t base = reset_peak();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (write_track_log(workout, track, "bench", 1.0, file_name) != 0)
            state.SkipWithError("write failed");
    }
    const double seconds = per_iteration(state, start);
    report(state, points, written_path(file_name), base);
    if (write_floor().count(points))
        state.counters["x_write_same_bytes"] = seconds / write_floor()[points];
}

void BM_ReadTrackLog(benchmark::State& state) {
    bench::temp_library();
    auto points = static_cast<std::size_t>(state.range(0));
    std::string file_name;
    {
        Workout workout;
        TrackLog track;
        make_workout(points, workout, track);
        write_track_log(workout, track, "bench", 1.0, file_name);
    }
    std::string path = written_path(file_name);
    const std::size_t base = reset_peak();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TrackLog track;
        Workout workout;
        HeaderTimeShift shift;
        std::string name;
        if (read_track_log(path, &track, &workout, &shift, &name) != 0)
            state.SkipWithError("read failed");
        if (track.size() != points)
            state.SkipWithError("the read lost points");
        benchmark::DoNotOptimize(track.size());
    }
    const double seconds = per_iteration(state, start);
    report(state, points, path, base);
    if (read_floor().count(points))
        state.counters["x_read_same_file"] = seconds / read_floor()[points];
}

// The writer's yardstick: the same bytes, already in memory, written with write(2) as durably as
// the writer writes them: a temporary file beside the target, fsync, rename over the target, and
// fsync of the folder so that the rename itself survives.
void BM_WriteSameBytesDurable(benchmark::State& state) {
    bench::temp_library();
    auto points = static_cast<std::size_t>(state.range(0));
    const std::string& bytes = written_bytes(points);
    const std::string target = bench::temp_library() + "/durable.bin";
    const std::string temporary = bench::temp_library() + "/durable.bin.tmp";
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        ::rename(temporary.c_str(), target.c_str());
        const int dir = ::open(bench::temp_library().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
    write_floor()[points] = per_iteration(state, start);
    std::string back(bytes.size(), '\0');
    const int fd = ::open(target.c_str(), O_RDONLY);
    back.resize(
        static_cast<std::size_t>(std::max<ssize_t>(::read(fd, back.data(), back.size()), 0)));
    ::close(fd);
    if (back != bytes)
        state.SkipWithError("the written bytes are not the track log's");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The reader's yardstick: the track log's file read whole with read(2).
void BM_ReadSameFile(benchmark::State& state) {
    bench::temp_library();
    auto points = static_cast<std::size_t>(state.range(0));
    const std::string& bytes = written_bytes(points);
    const std::string path = bench::temp_library() + "/read.bin";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const bool whole =
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        if (!whole) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    std::string buffer;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        ::fstat(fd, &info);
        buffer.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    read_floor()[points] = per_iteration(state, start);
    if (buffer != bytes)
        state.SkipWithError("the read bytes are not the track log's");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Each yardstick runs first; the writer and the reader report their ratio to it.
BENCHMARK(BM_WriteSameBytesDurable)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::min_seconds(0.5));
BENCHMARK(BM_WriteTrackLog)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::min_seconds(0.5));
BENCHMARK(BM_ReadSameFile)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::min_seconds(0.5));

BENCHMARK(BM_ReadTrackLog)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::min_seconds(0.5));

}  // namespace

BENCHMARK_MAIN();
