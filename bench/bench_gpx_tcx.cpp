// GPX and TCX export of a 1,000,000-point workout (each reads the track log, prepares its track
// and streams the document through the safe writer) beside the durable write of its own bytes,
// and the GPX import of that export beside GPSBabel's GPX-to-GPX conversion of its tracks. Each
// benchmark reports its peak resident memory; the exports report their time as a multiple of the
// durable write (x_durable_write, the bound) and of the KML export (x_kml, information only), the
// import as a multiple of GPSBabel's (x_gpsbabel). Last, the import of 60 MB GPX files whose one
// token or text run never ends, which the XML reader refuses in bounded memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/kml_writer.h"
#include "export/workout_export.h"
#include "settings/library_state.h"
#include "support.h"
#include "workout/import.h"
#include "workout/stored_datetime.h"
#include "workout/track_filters.h"
#include "workout/track_log_file.h"

namespace {

using namespace kestrun;

constexpr std::size_t kPoints = 1000000;
constexpr int kLaps = 100;

// A run of one point every second with heart rate, in 100 laps of 1,000 s after which the rest
// of the track belongs to the last lap.
const std::string& workout_file() {
    static std::string kept;
    if (!kept.empty())
        return kept;
    bench::temp_library();
    Workout workout;
    workout.summary.set_start(11, 2, 7, 7, 25, 50);
    for (int i = 1; i <= kLaps; ++i) {
        LapRecord lap;
        const int seconds = i * 1000;
        lap.set_split(static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
                      static_cast<uint8_t>(seconds % 60), 0x25);
        lap.set_distance(25000);
        lap.set_avg_heart_rate(150);
        workout.add_lap(lap);
    }
    workout.summary.set_lap_count(kLaps);
    TrackLog track;
    track.reserve(kPoints);
    const StoredDateTime start{11, 2, 7, 7, 25, 50};
    int32_t lon = 80000000;
    int32_t lat = 470000000;
    for (std::size_t i = 0; i < kPoints; ++i) {
        TrackPoint p;
        auto t = shift_datetime(start, static_cast<int64_t>(i));
        p.set_datetime(t->year, t->month, t->day, t->hour, t->minute, t->second);
        p.set_satellites(7);
        lon += 180;
        lat += (i / 5000) % 2 ? -110 : 110;
        p.set_longitude(lon);
        p.set_latitude(lat);
        p.set_altitude(static_cast<int16_t>(400 + i % 300));
        p.set_speed(800);
        p.set_step_distance(22);
        p.set_heart_rate(static_cast<uint8_t>(120 + i % 40));
        track.add(p);
    }
    std::string name;
    write_track_log(workout, track, "bench", 1.0, name);
    const std::string path = library_state().workout_folder() + "/" + name.substr(0, 4) + "/" +
                             name.substr(4, 2) + "/" + name;
    kept = bench::temp_library() + "/workout.tkl";
    std::filesystem::rename(path, kept);
    return kept;
}

std::string output(const std::string& name) {
    return bench::temp_library() + "/" + name;
}

double& kml_ms() {
    static double ms = 0;
    return ms;
}
double& gpsbabel_ms() {
    static double ms = 0;
    return ms;
}

void report(benchmark::State& state, const std::string& out, double ms) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
    if (!out.empty())
        state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(bench::peak_resident_bytes()) / 1e6;
    state.counters["ms"] = ms;
}

void BM_KmlExport(benchmark::State& state) {
    const std::string& in = workout_file();
    const std::string out = output("workout.kml");
    bench::reset_peak_resident();
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        TrackLog raw;
        Workout workout;
        HeaderTimeShift shift;
        std::string name;
        read_track_log(in, &raw, &workout, &shift, &name);
        TrackLog display =
            prepare_display_track(std::move(raw), workout, shift, TrackFilterSettings{});
        benchmark::DoNotOptimize(write_workout_kml(&display, out, KmlOptions{}, KmlUser{}));
        total_ms += bench::milliseconds_since(start);
    }
    kml_ms() = total_ms / static_cast<double>(state.iterations());
    report(state, out, kml_ms());
}

// Each export beside the durable write of its own bytes (write(2) from memory, fsync, rename,
// fsync of the folder), alternately in each round; x_durable_write is the bound, x_kml only says
// how it compares with the KML export, which writes about a fifth of the bytes per point.
void export_as(benchmark::State& state, const std::string& out, double target) {
    const std::string& in = workout_file();
    WorkoutExportOptions options;
    options.activity = "Running";
    bench::reset_peak_resident();
    double total_ms = 0;
    double floor_ms = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (export_workout(in, out, options) != kExportWritten)
            state.SkipWithError("the export failed");
        total_ms += bench::milliseconds_since(start);
        state.PauseTiming();
        // The export's peak, before the floor holds the document in memory.
        peak = std::max(peak, bench::peak_resident_bytes());
        {
            const std::string bytes = bench::read_file(out);
            const double ms = bench::durable_write_ms(bytes, output("floor.xml"));
            if (ms < 0 || bench::read_file(output("floor.xml")) != bytes)
                state.SkipWithError("the durable write of the export's bytes failed");
            floor_ms += ms;
        }
        ::malloc_trim(0);
        bench::reset_peak_resident();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    const double ms = total_ms / n;
    report(state, out, ms);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["durable_write_ms"] = floor_ms / n;
    state.counters["x_durable_write"] = total_ms / floor_ms;
    state.counters["target_met"] = total_ms / floor_ms <= target ? 1 : 0;
    if (kml_ms() > 0)
        state.counters["x_kml"] = ms / kml_ms();
}

void BM_GpxExport(benchmark::State& state) {
    export_as(state, output("workout.gpx"), 1.2);
}

void BM_TcxExport(benchmark::State& state) {
    export_as(state, output("workout.tcx"), 1.2);
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// GPSBabel's GPX-to-GPX conversion with its tracks (-t): its output must hold every point.
void BM_GpsbabelGpxToGpx(benchmark::State& state) {
    const std::string in = output("workout.gpx");
    const std::string out = output("gpsbabel.gpx");
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    const std::string command = "gpsbabel -t -i gpx -f '" + in + "' -o gpx -F '" + out + "'";
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("gpsbabel failed");
        total_ms += bench::milliseconds_since(start);
    }
    if (count_of(bench::read_file(out), "<trkpt ") != kPoints)
        state.SkipWithError("gpsbabel's output lacks points");
    gpsbabel_ms() = total_ms / static_cast<double>(state.iterations());
    report(state, out, gpsbabel_ms());
}

// The whole File > Import: the GPX read and written into the library as a track log, which must
// hold every point.
void BM_GpxImport(benchmark::State& state) {
    const std::string in = output("workout.gpx");
    bench::reset_peak_resident();
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ImportResult result = import_workout(in, 0);
        total_ms += bench::milliseconds_since(start);
        state.PauseTiming();
        if (result.outcome != LibraryOutcome::kDone) {
            state.SkipWithError("the import failed");
        } else {
            const std::string path = library_state().workout_folder() + "/" +
                                     result.file_name.substr(0, 4) + "/" +
                                     result.file_name.substr(4, 2) + "/" + result.file_name;
            TrackLog track;
            Workout workout;
            HeaderTimeShift shift;
            std::string name;
            if (read_track_log(path, &track, &workout, &shift, &name) != 0 ||
                track.size() != kPoints) {
                state.SkipWithError("the imported workout lacks points");
            }
        }
        std::filesystem::remove_all(library_state().workout_folder() + "/2011");
        state.ResumeTiming();
    }
    const double ms = total_ms / static_cast<double>(state.iterations());
    report(state, {}, ms);
    if (gpsbabel_ms() > 0)
        state.counters["x_gpsbabel"] = ms / gpsbabel_ms();
}

// A 60 MB GPX whose one attribute value, one comment or one run of text never ends (with ">"
// inside): the import refuses it; its time and the peak memory it adds are the figures.
void BM_ImportSixtyMegabyteRun(benchmark::State& state) {
    static const char* const kHeads[] = {"<gpx a=\"", "<gpx><!--", "<gpx>"};
    static const char* const kFills[] = {"x>y>", "a > b ", "t > u "};
    static const char* const kTails[] = {"\"/>", "--></gpx>", "</gpx>"};
    const auto kind = static_cast<std::size_t>(state.range(0));
    const std::string path = output("run" + std::to_string(kind) + ".gpx");
    {
        std::string block;
        while (block.size() < (1u << 20))
            block += kFills[kind];
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fputs(kHeads[kind], file);
        for (int i = 0; i < 60; ++i)
            std::fwrite(block.data(), 1, block.size(), file);
        std::fputs(kTails[kind], file);
        std::fclose(file);
    }
    ::malloc_trim(0);
    bench::reset_peak_resident();
    const std::size_t base = bench::peak_resident_bytes();
    for (auto _ : state) {
        if (import_workout(path, 0).outcome != LibraryOutcome::kFailed)
            state.SkipWithError("the run was not refused");
    }
    const std::size_t peak = bench::peak_resident_bytes();
    state.counters["peak_added_MB"] = static_cast<double>(peak > base ? peak - base : 0) / 1e6;
    std::remove(path.c_str());
}

// In this order: the KML export and GPSBabel first, as the measures of the others.
BENCHMARK(BM_KmlExport)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(3));
BENCHMARK(BM_GpxExport)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(3));
BENCHMARK(BM_TcxExport)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(3));
BENCHMARK(BM_GpsbabelGpxToGpx)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(2));
BENCHMARK(BM_GpxImport)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(3));
BENCHMARK(BM_ImportSixtyMegabyteRun)
    ->ArgName("attribute_comment_text")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(3));

}  // namespace

BENCHMARK_MAIN();
