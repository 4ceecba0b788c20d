// Writing and reading back Track Log v2.3U files of 10,000 and 1,000,000 points, against copying
// a file of the same size with the standard library, plainly and as durably as the writer does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

std::size_t reset_peak() {
    // Memory freed by earlier runs goes back to the system first, or reusing it would hide growth.
    ::malloc_trim(0);
    bench::reset_peak_resident();
    return bench::peak_resident_bytes();
}

std::size_t file_size_for(std::size_t points) {
    return 48 + 144 + 16 + 48 + 10 * 16 + points * 32;
}

// A source file of the size a track log of `points` points has; each size has its own file.
std::string source_file(std::size_t points) {
    std::string source = bench::temp_library() + "/source" + std::to_string(points) + ".bin";
    if (!std::filesystem::exists(source)) {
        std::ofstream out(source, std::ios::binary);
        std::string block(file_size_for(points), 'x');
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return source;
}

void BM_WriteTrackLog(benchmark::State& state) {
    bench::temp_library();
    auto points = static_cast<std::size_t>(state.range(0));
    Workout workout;
    TrackLog track;
    make_workout(points, workout, track);
    std::string file_name;
    const std::size_t base = reset_peak();
    for (auto _ : state) {
        if (write_track_log(workout, track, "bench", 1.0, file_name) != 0)
            state.SkipWithError("write failed");
    }
    report(state, points, written_path(file_name), base);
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
    for (auto _ : state) {
        TrackLog track;
        Workout workout;
        HeaderTimeShift shift;
        std::string name;
        if (read_track_log(path, &track, &workout, &shift, &name) != 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(track.size());
    }
    report(state, points, path, base);
}

// The yardstick: the same number of bytes copied with the standard library.
void BM_CopyFileSameSize(benchmark::State& state) {
    bench::temp_library();
    auto points = static_cast<std::size_t>(state.range(0));
    const std::string source = source_file(points);
    const std::string target = bench::temp_library() + "/copy.bin";
    for (auto _ : state) {
        std::filesystem::copy_file(source, target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size_for(points)));
}

// The yardstick with the writer's durability: a temporary file beside the target, flushed to
// disk, renamed over the target, and the folder flushed so the rename itself survives.
void BM_CopyFileSameSizeDurable(benchmark::State& state) {
    bench::temp_library();
    auto points = static_cast<std::size_t>(state.range(0));
    const std::string source = source_file(points);
    const std::string target = bench::temp_library() + "/durable.bin";
    const std::string temporary = bench::temp_library() + "/durable.bin.tmp";
    for (auto _ : state) {
        std::filesystem::copy_file(source, temporary,
                                   std::filesystem::copy_options::overwrite_existing);
        int fd = ::open(temporary.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
        std::filesystem::rename(temporary, target);
        int dir = ::open(bench::temp_library().c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dir);
        ::close(dir);
    }
    if (std::filesystem::file_size(target) != file_size_for(points))
        state.SkipWithError("the copy has the wrong size");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size_for(points)));
}

BENCHMARK(BM_WriteTrackLog)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTrackLog)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFileSameSize)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CopyFileSameSizeDurable)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
