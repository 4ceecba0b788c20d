// Selecting a GPS workout of 1,000,000 points with the chart shown: the load of the workout as
// the page does it, the same load followed by the chart (its data made and painted into a
// picture of the page's chart size), and, as the floor to beat, every raw point handed to a
// plain QLineSeries in a QChart painted into the same picture.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/library_state.h"
#include "support.h"
#include "workout/loaded_workout.h"
#include "workout/track_log_file.h"

#ifdef KESTRUN_BENCH_QT_CHARTS
#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include "chart/chart_drawing.h"
#include "chart/track_chart.h"
#include "chart/ui/painter_canvas.h"
#endif

namespace {

using namespace kestrun;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPoints = 1000000;
constexpr int kChartWidth = 720;  // the chart's place on the page
constexpr int kChartHeight = 380;

struct GpsFile {
    std::string folder;
    std::string path;
    GpsFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrun-bench-chart-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        LibraryPaths paths;
        paths.data_path = folder;
        library_state().set_paths(paths);
        ::mkdir(library_state().workout_folder().c_str(), 0777);

        Workout workout;
        workout.summary.set_start(11, 2, 7, 8, 0, 0);
        workout.summary.set_lap_count(20);
        TrackLog track;
        track.reserve(kPoints);
        // A point a second: about 11.5 days of a watch's recording, speed, heart rate and
        // height varying, one lap every 50,000 points.
        for (std::size_t i = 0; i < kPoints; ++i) {
            TrackPoint p;
            p.set_satellites(7);
            int64_t t = static_cast<int64_t>(i);
            p.set_datetime(11, 2, static_cast<uint8_t>(7 + t / 86400),
                           static_cast<uint8_t>(t / 3600 % 24), static_cast<uint8_t>(t / 60 % 60),
                           static_cast<uint8_t>(t % 60));
            p.set_longitude(static_cast<int32_t>(80000000 + i));
            p.set_latitude(static_cast<int32_t>(470000000 + i));
            p.set_speed(static_cast<uint16_t>(1100 + 300 * std::sin(static_cast<double>(i) / 900)));
            p.set_heart_rate(
                static_cast<uint8_t>(140 + 25 * std::sin(static_cast<double>(i) / 1300)));
            p.set_altitude(
                static_cast<int16_t>(200 + 150 * std::sin(static_cast<double>(i) / 7000)));
            p.set_step_distance(31);
            track.add(p);
        }
        for (int lap = 1; lap <= 20; ++lap) {
            int64_t end = lap * 50000;
            LapRecord record;
            record.set_split(static_cast<uint8_t>(end / 3600), static_cast<uint8_t>(end / 60 % 60),
                             static_cast<uint8_t>(end % 60), 0);
            workout.add_lap(record);
        }
        std::string file_name;
        if (write_track_log(workout, track, "bench", 1.0, file_name) == 0) {
            path = library_state().workout_folder() + "/" + file_name.substr(0, 4) + "/" +
                   file_name.substr(4, 2) + "/" + file_name;
        }
    }
    ~GpsFile() { std::filesystem::remove_all(folder); }
};

GpsFile& gps_file() {
    static GpsFile instance;
    return instance;
}

bool load(LoadedWorkout& loaded) {
    return load_workout_file(gps_file().path, TrackFilterSettings{}, loaded) == kLoadOk;
}

void BM_LoadWithoutChart(benchmark::State& state) {
    for (auto _ : state) {
        LoadedWorkout loaded;
        if (!load(loaded))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.tracks.display.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_LoadWithoutChart)->Unit(benchmark::kMillisecond)->Iterations(5);

#ifdef KESTRUN_BENCH_QT_CHARTS

std::size_t reset_peak() {
    ::malloc_trim(0);
    bench::reset_peak_resident();
    return bench::peak_resident_bytes();
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The chart as the page shows it: data made from the display track, then painted.
void show_chart(const LoadedWorkout& loaded, QImage& image) {
    ChartOptions options;
    options.legend = {1, 2, 3};
    TrackChartData data =
        track_chart_data(loaded.tracks.display, &loaded.workout, UnitSystem{}, options);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PainterCanvas canvas(painter);
    draw_track_chart(data, options, image.width(), image.height(), canvas);
}

// Every raw point handed to a QLineSeries (speed over distance), painted by Qt Charts.
void show_line_series(const LoadedWorkout& loaded, QImage& image) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(loaded.tracks.display.size()));
    double distance = 0;
    for (const TrackPoint& p : loaded.tracks.display.points()) {
        distance += p.step_distance() * 0.0001;
        points.append(QPointF(distance, p.speed() * 0.01));
    }
    auto* series = new QLineSeries;
    series->replace(points);
    QChart chart;
    chart.addSeries(series);
    chart.createDefaultAxes();
    chart.legend()->hide();
    chart.resize(image.width(), image.height());
    QGraphicsScene scene;
    scene.addItem(&chart);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    scene.render(&painter, QRectF(0, 0, image.width(), image.height()),
                 QRectF(0, 0, image.width(), image.height()));
    painter.end();
    scene.removeItem(&chart);
}

void BM_LoadWithChart(benchmark::State& state) {
    QImage image(kChartWidth, kChartHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        LoadedWorkout loaded;
        if (!load(loaded))
            state.SkipWithError("load failed");
        show_chart(loaded, image);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_LoadWithChart)->Unit(benchmark::kMillisecond)->Iterations(5);

// The chart alone, on a workout already loaded; chart_peak_MB is the memory it adds.
void BM_ChartOnly(benchmark::State& state) {
    LoadedWorkout loaded;
    if (!load(loaded))
        state.SkipWithError("load failed");
    QImage image(kChartWidth, kChartHeight, QImage::Format_RGB32);
    const std::size_t base = reset_peak();
    for (auto _ : state)
        show_chart(loaded, image);
    std::size_t peak = bench::peak_resident_bytes();
    state.counters["chart_peak_MB"] = static_cast<double>(peak > base ? peak - base : 0) / 1e6;
}
BENCHMARK(BM_ChartOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QLineSeriesFloor(benchmark::State& state) {
    LoadedWorkout loaded;
    if (!load(loaded))
        state.SkipWithError("load failed");
    QImage image(kChartWidth, kChartHeight, QImage::Format_RGB32);
    const std::size_t base = reset_peak();
    for (auto _ : state)
        show_line_series(loaded, image);
    std::size_t peak = bench::peak_resident_bytes();
    state.counters["peak_MB"] = static_cast<double>(peak > base ? peak - base : 0) / 1e6;
}
BENCHMARK(BM_QLineSeriesFloor)->Unit(benchmark::kMillisecond)->Iterations(2);

// The three measured in one run, one after the other, with the targets checked: the load with
// the chart within 1.2 times the load without it, the chart at least 20 times faster than the
// plain line series, the chart's peak memory under 30 MB.
void BM_SelectGpsWorkout(benchmark::State& state) {
    QImage image(kChartWidth, kChartHeight, QImage::Format_RGB32);
    double without = 0;
    double with = 0;
    double chart = 0;
    double floor = 0;
    double chart_peak = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            LoadedWorkout loaded;
            load(loaded);
            benchmark::DoNotOptimize(loaded.tracks.display.size());
        }
        without += seconds_since(start);

        LoadedWorkout loaded;
        start = Clock::now();
        load(loaded);
        auto chart_start = Clock::now();
        std::size_t base = reset_peak();
        chart_start = Clock::now();
        show_chart(loaded, image);
        double chart_seconds = seconds_since(chart_start);
        with += std::chrono::duration<double>(chart_start - start).count() + chart_seconds;
        chart += chart_seconds;
        std::size_t peak = bench::peak_resident_bytes();
        chart_peak = std::max(chart_peak, static_cast<double>(peak > base ? peak - base : 0) / 1e6);

        start = Clock::now();
        show_line_series(loaded, image);
        floor += seconds_since(start);
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = without / n * 1e3;
    state.counters["load_chart_ms"] = with / n * 1e3;
    state.counters["chart_ms"] = chart / n * 1e3;
    state.counters["qlineseries_ms"] = floor / n * 1e3;
    state.counters["with_over_without"] = with / without;
    state.counters["qlineseries_over_chart"] = floor / chart;
    state.counters["chart_peak_MB"] = chart_peak;
    if (with / without > 1.2)
        state.SkipWithError("the chart makes the selection more than 1.2 times slower");
    else if (floor / chart < 20)
        state.SkipWithError("the chart is not 20 times faster than a plain QLineSeries");
    else if (chart_peak >= 30)
        state.SkipWithError("the chart needs 30 MB or more");
}
BENCHMARK(BM_SelectGpsWorkout)->Unit(benchmark::kMillisecond)->Iterations(3);

#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef KESTRUN_BENCH_QT_CHARTS
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
#endif
    if (gps_file().path.empty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
