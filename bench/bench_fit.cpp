// Import of a 1,000,000-record FIT activity and of a 98 MB GPX of 1,000,000 points (each the
// whole File > Import: read as a stream, written into the library as a track log), each beside
// GPSBabel reading the same file into GPX with -t. Each benchmark reports its peak resident
// memory (GPSBabel's runs GPSBabel's as well); the imports report their time as a multiple of
// GPSBabel's on the same file (x_gpsbabel), and GPSBabel's runs check that its output holds every
// point.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/library_state.h"
#include "support.h"
#include "workout/fit_crc.h"
#include "workout/import.h"

namespace {

using namespace kestrun;

constexpr std::size_t kPoints = 1000000;
// 2021-06-01 06:00:00 UTC in FIT seconds.
constexpr uint32_t kStart = 991461600;

std::string output(const std::string& name) {
    return bench::temp_library() + "/" + name;
}

// Writes bytes and keeps the running FIT CRC.
struct CrcFile {
    std::FILE* file;
    uint16_t crc = 0;
    void put(const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        crc = fit_crc16(crc, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

void put_le(std::string& out, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// The position, height and heart rate of point `i`: a long run wandering north-east.
struct Sample {
    double lat, lon, ele;
    int heart_rate;
};
Sample sample(std::size_t i) {
    const double d = static_cast<double>(i);
    return {47.0 + d * 1e-6 + 1e-4 * std::sin(d * 1e-3), 8.0 + d * 1.3e-6, 400 + std::fmod(d, 300),
            120 + static_cast<int>(i % 40)};
}

// A FIT activity: file_id, 1,000,000 records of time, position, altitude, heart rate, distance
// and speed, one lap and one session; written as a stream.
const std::string& fit_file() {
    static std::string kept;
    if (!kept.empty())
        return kept;
    kept = output("activity.fit");
    std::string data;
    // file_id: type activity.
    data += std::string("\x40\x00\x00\x00\x00\x02\x00\x01\x00\x04\x04\x86", 12);
    data += '\0';
    put_le(data, 4, 1);
    put_le(data, kStart, 4);
    // record on local type 1.
    data += std::string("\x41\x00\x00\x14\x00\x07", 6);
    data += std::string(
        "\xFD\x04\x86\x00\x04\x85\x01\x04\x85\x02\x02\x84\x03\x01\x02"
        "\x05\x04\x86\x06\x02\x84",
        21);
    const std::size_t record_size = 1 + 4 + 4 + 4 + 2 + 1 + 4 + 2;
    // lap (local 2) and session (local 3): start, timer time, distance.
    const std::string totals_definition("\x03\x02\x04\x86\x08\x04\x86\x09\x04\x86", 10);
    std::string tail;
    tail += std::string("\x42\x00\x00\x13\x00", 5) + totals_definition;
    tail += '\x02';
    put_le(tail, kStart, 4);
    put_le(tail, kPoints * 1000, 4);
    put_le(tail, kPoints * 250, 4);
    tail += std::string("\x43\x00\x00\x12\x00", 5) + totals_definition;
    tail += '\x03';
    put_le(tail, kStart, 4);
    put_le(tail, kPoints * 1000, 4);
    put_le(tail, kPoints * 250, 4);
    const uint64_t data_size = data.size() + kPoints * record_size + tail.size();

    CrcFile out{std::fopen(kept.c_str(), "wb")};
    std::string header("\x0C\x20\x08\x08", 4);
    put_le(header, data_size, 4);
    header += ".FIT";
    out.put(header);
    out.put(data);
    std::string record;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const Sample s = sample(i);
        record.clear();
        record += '\x01';
        put_le(record, kStart + i, 4);
        put_le(record, static_cast<uint32_t>(std::llround(s.lat * 2147483648.0 / 180)), 4);
        put_le(record, static_cast<uint32_t>(std::llround(s.lon * 2147483648.0 / 180)), 4);
        put_le(record, static_cast<uint64_t>(std::llround((s.ele + 500) * 5)), 2);
        put_le(record, static_cast<uint64_t>(s.heart_rate), 1);
        put_le(record, i * 250, 4);
        put_le(record, 2500, 2);
        out.put(record);
    }
    out.put(tail);
    std::string crc;
    put_le(crc, out.crc, 2);
    std::fwrite(crc.data(), 1, 2, out.file);
    std::fclose(out.file);
    return kept;
}

// A GPX 1.1 track of 1,000,000 points with time and height, about 98 MB.
const std::string& gpx_file() {
    static std::string kept;
    if (!kept.empty())
        return kept;
    kept = output("track.gpx");
    std::FILE* out = std::fopen(kept.c_str(), "wb");
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>bench</name><trkseg>\n",
        out);
    for (std::size_t i = 0; i < kPoints; ++i) {
        const Sample s = sample(i);
        const std::size_t t = 6 * 3600 + i;
        std::fprintf(out,
                     "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2021-06-%02zuT%02zu:"
                     "%02zu:%02zuZ</time></trkpt>\n",
                     s.lat, s.lon, s.ele, 1 + t / 86400, t / 3600 % 24, t / 60 % 60, t % 60);
    }
    std::fputs("</trkseg></trk></gpx>\n", out);
    std::fclose(out);
    return kept;
}

double& gpsbabel_ms(const std::string& format) {
    static double fit = 0;
    static double gpx = 0;
    return format == "gpx" ? gpx : fit;
}

void report(benchmark::State& state, const std::string& in, double ms) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(in)) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(bench::peak_resident_bytes()) / 1e6;
    state.counters["ms"] = ms;
}

// Counts "<trkpt" in a file read in chunks.
std::size_t count_points(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return 0;
    std::size_t count = 0;
    std::string carry;
    std::string chunk(1 << 20, '\0');
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;) {
        const std::string text = carry + chunk.substr(0, n);
        for (std::size_t at = text.find("<trkpt"); at != std::string::npos;
             at = text.find("<trkpt", at + 1))
            ++count;
        carry = text.substr(text.size() > 5 ? text.size() - 5 : 0);
    }
    std::fclose(in);
    return count;
}

void gpsbabel_reads(benchmark::State& state, const std::string& format, const std::string& in) {
    const std::string out = output("gpsbabel.gpx");
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    const std::string command =
        "gpsbabel -t -i " + format + " -f '" + in + "' -o gpx -F '" + out + "'";
    double total_ms = 0;
    bool failed = false;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        failed = std::system(command.c_str()) != 0 || failed;
        total_ms += bench::milliseconds_since(start);
    }
    if (failed)
        state.SkipWithError("gpsbabel failed");
    else if (count_points(out) != kPoints)
        state.SkipWithError("gpsbabel's GPX does not hold every point");
    gpsbabel_ms(format) = total_ms / static_cast<double>(state.iterations());
    report(state, in, gpsbabel_ms(format));
    // The largest resident size of any program this one has run, so far: GPSBabel's.
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    state.counters["gpsbabel_peak_MB"] = static_cast<double>(children.ru_maxrss) * 1024 / 1e6;
}

void imports(benchmark::State& state, const std::string& format, const std::string& in) {
    bench::reset_peak_resident();
    double total_ms = 0;
    std::string failure;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ImportResult result = import_workout(in, 0);
        total_ms += bench::milliseconds_since(start);
        state.PauseTiming();
        if (result.outcome != LibraryOutcome::kDone)
            failure = "the import failed: " + result.message.text;
        std::filesystem::remove_all(library_state().workout_folder() + "/2021");
        state.ResumeTiming();
    }
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    const double ms = total_ms / static_cast<double>(state.iterations());
    report(state, in, ms);
    if (gpsbabel_ms(format) > 0)
        state.counters["x_gpsbabel"] = ms / gpsbabel_ms(format);
}

void BM_GpsbabelFitToGpx(benchmark::State& state) {
    gpsbabel_reads(state, "garmin_fit", fit_file());
}
void BM_FitImport(benchmark::State& state) {
    imports(state, "garmin_fit", fit_file());
}
void BM_GpsbabelGpxToGpx(benchmark::State& state) {
    gpsbabel_reads(state, "gpx", gpx_file());
}
void BM_GpxImport(benchmark::State& state) {
    imports(state, "gpx", gpx_file());
}

// GPSBabel first on each file, as the measure of the import after it.
BENCHMARK(BM_GpsbabelFitToGpx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FitImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GpsbabelGpxToGpx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GpxImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
