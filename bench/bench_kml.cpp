// KML export of tracks of 100,000 and 1,000,000 points (read the track log, prepare its tracks,
// write the document through the safe writer), beside two floors that produce the same document
// byte for byte with the least work: one written plainly, one written durably (temporary file,
// fsync, rename, fsync of the folder).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/kml_writer.h"
#include "platform/byte_order.h"
#include "settings/library_state.h"
#include "support.h"
#include "workout/great_circle.h"
#include "workout/stored_datetime.h"
#include "workout/track_filters.h"
#include "workout/track_log_file.h"
#include "workout/value_rules.h"

namespace {

using namespace kestrun;

// A walk of one point a second, about 2 m apart, with a pause every so often (points closer
// than the minimum distance, which the thinning drops).
std::string track_file(std::size_t points) {
    static std::map<std::size_t, std::string> files;
    auto it = files.find(points);
    if (it != files.end())
        return it->second;
    bench::temp_library();
    Workout workout;
    workout.summary.set_start(11, 2, 7, 8, 25, 50);
    TrackLog track;
    track.reserve(points);
    const StoredDateTime start{11, 2, 7, 7, 25, 50};
    int32_t lon = 80000000;
    int32_t lat = 470000000;
    for (std::size_t i = 0; i < points; ++i) {
        TrackPoint p;
        auto t = shift_datetime(start, static_cast<int64_t>(i));
        p.set_datetime(t->year, t->month, t->day, t->hour, t->minute, t->second);
        p.set_satellites(7);
        bool paused = i % 50 >= 45;
        lon += paused ? 1 : 180;
        lat += paused ? 1 : 110;
        p.set_longitude(lon);
        p.set_latitude(lat);
        p.set_altitude(static_cast<int16_t>(400 + i % 300));
        p.set_speed(paused ? 0 : 800);
        p.set_step_distance(paused ? 1 : 22);
        p.set_heart_rate(static_cast<uint8_t>(120 + i % 40));
        track.add(p);
    }
    std::string name;
    write_track_log(workout, track, "bench", 1.0, name);
    std::string path = library_state().workout_folder() + "/" + name.substr(0, 4) + "/" +
                       name.substr(4, 2) + "/" + name;
    std::string kept = bench::temp_library() + "/track" + std::to_string(points) + ".tkl";
    std::filesystem::rename(path, kept);
    files[points] = kept;
    return kept;
}

// The document's name comes from its file name, so every writer writes "workout.kml", each in a
// folder of its own.
std::string output_path(const std::string& writer, std::size_t points) {
    std::string dir = bench::temp_library() + "/" + writer + std::to_string(points);
    ::mkdir(dir.c_str(), 0777);
    return dir + "/workout.kml";
}

void report(benchmark::State& state, std::size_t points, const std::string& out) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.counters["kml_MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(bench::peak_resident_bytes()) / 1e6;
}

// Export times by size, kept for the ratios the export reports against its floors.
std::map<std::size_t, double>& bare_floor_ms() {
    static std::map<std::size_t, double> times;
    return times;
}
std::map<std::size_t, double>& durable_floor_ms() {
    static std::map<std::size_t, double> times;
    return times;
}

// The document around the coordinates (template, styles, the start and finish placemarks), taken
// from one export of the same file: the floors write these bytes as they are and format only the
// coordinates, so both floors produce the export's document byte for byte.
struct DocumentFrame {
    std::string head;
    std::string tail;
    bool ok = false;
};

std::string read_whole(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

// The least work that yields the coordinate lines: the file read whole, each point slot decoded,
// the date filter, the kept first fix and last position, the thinning measured from the last
// written point, and "%.7f,%.7f,%d" lines formatted with std::to_chars.
// The lines go to `sink` in chunks of about 64 KB, as the export streams them: a million points
// never sit in memory as text.
void floor_coordinates(const std::string& in, const std::function<void(const std::string&)>& sink) {
    const std::string bytes = read_whole(in);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t count = read_u32_le(data + 48 + 144);
    std::size_t offset = 48 + 144 + 16 + 48;  // header, name, counts, summary (no laps)
    std::vector<const uint8_t*> kept;
    kept.reserve(count);
    for (std::size_t i = 0; i < count && offset + 25 <= bytes.size(); ++i, offset += 32) {
        const uint8_t* p = data + offset;
        if (is_valid_datetime(p[2], p[3], p[4], p[5], p[6], p[7]))
            kept.push_back(p);
    }
    auto positioned = [](const uint8_t* p) { return read_i32_le(p + 8) != 2000000000; };
    int64_t first = -1;
    int64_t last = -1;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (first < 0 && positioned(kept[i]) && (kept[i][0] & 0x0F) == 0)
            first = static_cast<int64_t>(i);
        if (positioned(kept[i]))
            last = static_cast<int64_t>(i);
    }
    const double threshold_dm = 10.0 * KmlOptions{}.min_distance;
    const int64_t final_index = static_cast<int64_t>(kept.size()) - 1;
    std::string text;
    text.reserve((1 << 16) + 128);
    const uint8_t* last_written = nullptr;
    char line[96] = "\t\t\t\t";
    for (int64_t i = 0; i <= final_index; ++i) {
        const uint8_t* p = kept[static_cast<std::size_t>(i)];
        if (!positioned(p))
            continue;
        int32_t lon = read_i32_le(p + 8);
        int32_t lat = read_i32_le(p + 12);
        if (last_written && i != 0 && i != final_index && i != first && i != last &&
            point_distance_dm(read_i32_le(last_written + 8), read_i32_le(last_written + 12), lon,
                              lat) < threshold_dm) {
            continue;
        }
        if (last_written)
            text += "\r\n";
        char* at = line + 4;
        at = std::to_chars(at, line + 40, lon / 10000000.0, std::chars_format::fixed, 7).ptr;
        *at++ = ',';
        at = std::to_chars(at, line + 80, lat / 10000000.0, std::chars_format::fixed, 7).ptr;
        *at++ = ',';
        at = std::to_chars(at, line + 94, int{read_i16_le(p + 16)}).ptr;
        text.append(line, at);
        if (text.size() >= (1 << 16)) {
            sink(text);
            text.clear();
        }
        last_written = p;
    }
    sink(text);
}

const DocumentFrame& document_frame(std::size_t points) {
    static std::map<std::size_t, DocumentFrame> frames;
    auto [it, inserted] = frames.try_emplace(points);
    if (!inserted)
        return it->second;
    const std::string in = track_file(points);
    const std::string out = output_path("frame", points);
    TrackLog raw;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    read_track_log(in, &raw, &workout, &shift, &name);
    TrackLog display = prepare_display_track(std::move(raw), workout, shift, TrackFilterSettings{});
    write_workout_kml(&display, out, KmlOptions{}, KmlUser{});
    const std::string document = read_whole(out);
    std::string coordinates;
    floor_coordinates(in, [&](const std::string& chunk) { coordinates += chunk; });
    const std::size_t at = document.find(coordinates);
    if (at != std::string::npos) {
        it->second.head = document.substr(0, at);
        it->second.tail = document.substr(at + coordinates.size());
        it->second.ok = true;
    }
    return it->second;
}

void write_all(std::FILE* file, const DocumentFrame& frame, const std::string& in) {
    std::fwrite(frame.head.data(), 1, frame.head.size(), file);
    floor_coordinates(
        in, [file](const std::string& chunk) { std::fwrite(chunk.data(), 1, chunk.size(), file); });
    std::fwrite(frame.tail.data(), 1, frame.tail.size(), file);
}

// Floor 1: the export's bytes written plainly, no fsync.
void BM_KmlFloorBare(benchmark::State& state) {
    auto points = static_cast<std::size_t>(state.range(0));
    const std::string in = track_file(points);
    const DocumentFrame& frame = document_frame(points);
    if (!frame.ok) {
        state.SkipWithError("the floor's coordinates are not the export's");
        return;
    }
    const std::string out = output_path("bare", points);
    bench::reset_peak_resident();
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> output(std::fopen(out.c_str(), "wb"),
                                                               &std::fclose);
        write_all(output.get(), frame, in);
        output.reset();
        total_ms += bench::milliseconds_since(start);
    }
    bare_floor_ms()[points] = total_ms / static_cast<double>(state.iterations());
    report(state, points, out);
}

// Floor 2: the same bytes written durably, as any safe writer must: a temporary file beside the
// target, fsync, rename, fsync of the folder.
void BM_KmlFloorDurable(benchmark::State& state) {
    auto points = static_cast<std::size_t>(state.range(0));
    const std::string in = track_file(points);
    const DocumentFrame& frame = document_frame(points);
    if (!frame.ok) {
        state.SkipWithError("the floor's coordinates are not the export's");
        return;
    }
    const std::string out = output_path("durable", points);
    const std::string temporary = out + ".tmp";
    const std::string out_folder = out.substr(0, out.rfind('/'));
    bench::reset_peak_resident();
    double total_ms = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::FILE* output = std::fopen(temporary.c_str(), "wb");
        write_all(output, frame, in);
        std::fflush(output);
        ::fsync(::fileno(output));
        std::fclose(output);
        std::rename(temporary.c_str(), out.c_str());
        int dir = ::open(out_folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dir);
        ::close(dir);
        total_ms += bench::milliseconds_since(start);
    }
    durable_floor_ms()[points] = total_ms / static_cast<double>(state.iterations());
    report(state, points, out);
}

void BM_KmlExport(benchmark::State& state) {
    auto points = static_cast<std::size_t>(state.range(0));
    const std::string in = track_file(points);
    const std::string out = output_path("export", points);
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
        int result = write_workout_kml(&display, out, KmlOptions{}, KmlUser{});
        benchmark::DoNotOptimize(result);
        total_ms += bench::milliseconds_since(start);
    }
    report(state, points, out);
    const double export_ms = total_ms / static_cast<double>(state.iterations());
    if (bare_floor_ms().count(points))
        state.counters["x_bare_floor"] = export_ms / bare_floor_ms()[points];
    if (durable_floor_ms().count(points))
        state.counters["x_durable_floor"] = export_ms / durable_floor_ms()[points];
    if (read_whole(out) != read_whole(output_path("bare", points)))
        state.SkipWithError("the export's document differs from the floor's");
}

// The floors run first: the export reports its ratio to each as x_bare_floor and x_durable_floor.
BENCHMARK(BM_KmlFloorBare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KmlFloorDurable)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_KmlExport)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
