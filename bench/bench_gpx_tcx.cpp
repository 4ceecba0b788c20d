// GPX and TCX export of a 1,000,000-point workout beside the KML export of the same workout
// (each reads the track log, prepares its track and streams the document through the safe
// writer), and the GPX import of that export beside GPSBabel's GPX-to-GPX conversion of it.
// Each benchmark reports its peak resident memory; the GPX and TCX exports report their time as
// a multiple of the KML export's (x_kml), the import as a multiple of GPSBabel's (x_gpsbabel).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

void export_as(benchmark::State& state, const std::string& out) {
    const std::string& in = workout_file();
    WorkoutExportOptions options;
    options.activity = "Running";
    bench::reset_peak_resident();
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (export_workout(in, out, options) != kExportWritten)
            state.SkipWithError("the export failed");
        total_ms += bench::milliseconds_since(start);
    }
    const double ms = total_ms / static_cast<double>(state.iterations());
    report(state, out, ms);
    if (kml_ms() > 0)
        state.counters["x_kml"] = ms / kml_ms();
}

void BM_GpxExport(benchmark::State& state) {
    export_as(state, output("workout.gpx"));
}

void BM_TcxExport(benchmark::State& state) {
    export_as(state, output("workout.tcx"));
}

void BM_GpsbabelGpxToGpx(benchmark::State& state) {
    const std::string in = output("workout.gpx");
    const std::string out = output("gpsbabel.gpx");
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    const std::string command = "gpsbabel -i gpx -f '" + in + "' -o gpx -F '" + out + "'";
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("gpsbabel failed");
        total_ms += bench::milliseconds_since(start);
    }
    gpsbabel_ms() = total_ms / static_cast<double>(state.iterations());
    report(state, out, gpsbabel_ms());
}

// The whole File > Import: the GPX read and written into the library as a track log.
void BM_GpxImport(benchmark::State& state) {
    const std::string in = output("workout.gpx");
    bench::reset_peak_resident();
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ImportResult result = import_workout(in, 0);
        total_ms += bench::milliseconds_since(start);
        state.PauseTiming();
        if (result.outcome != LibraryOutcome::kDone)
            state.SkipWithError("the import failed");
        std::filesystem::remove_all(library_state().workout_folder() + "/2011");
        state.ResumeTiming();
    }
    const double ms = total_ms / static_cast<double>(state.iterations());
    report(state, {}, ms);
    if (gpsbabel_ms() > 0)
        state.counters["x_gpsbabel"] = ms / gpsbabel_ms();
}

// In this order: the KML export and GPSBabel first, as the measures of the others.
BENCHMARK(BM_KmlExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GpxExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TcxExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GpsbabelGpxToGpx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_GpxImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
