// Selecting a GPS workout of 1,000,000 points on the workout page with the "Chart" tab shown,
// against the same selection with the "Laps" tab shown (no chart), and the chart itself (its data
// made and painted) against every raw point of the same three series handed to plain QLineSeries
// in a QChart painted into a picture of the same size. Times are the thread's processor time beside
// the wall clock, since a shared machine's wall clock says more about the other processes than
// about the page.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
#include "chart/ui/chart_view.h"
#include "chart/ui/paint/painter_canvas.h"
#endif
#ifdef KESTRUN_BENCH_PAGE
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include "browser/workout_browser.h"
#include "workout/library.h"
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
        paths.user_name = "user";
        library_state().set_paths(paths);
        std::filesystem::create_directories(library_state().user_folder());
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
BENCHMARK(BM_LoadWithoutChart)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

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

// The same three series the chart draws (speed, heart rate and height over distance), every raw
// point handed to a QLineSeries of its own with an axis of its own, painted by Qt Charts.
void show_line_series(const LoadedWorkout& loaded, QImage& image) {
    const auto size = static_cast<qsizetype>(loaded.tracks.display.size());
    QList<QPointF> speed, heart_rate, height;
    speed.reserve(size);
    heart_rate.reserve(size);
    height.reserve(size);
    double distance = 0;
    for (const TrackPoint& p : loaded.tracks.display.points()) {
        distance += p.step_distance() * 0.0001;
        speed.append(QPointF(distance, p.speed() * 0.01));
        heart_rate.append(QPointF(distance, p.heart_rate()));
        height.append(QPointF(distance, p.altitude()));
    }
    QChart chart;
    auto* x_axis = new QValueAxis;
    chart.addAxis(x_axis, Qt::AlignBottom);
    const Qt::Alignment sides[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
    int side = 0;
    for (QList<QPointF>* points : {&speed, &heart_rate, &height}) {
        auto* series = new QLineSeries;
        series->replace(*points);
        chart.addSeries(series);
        auto* y_axis = new QValueAxis;
        chart.addAxis(y_axis, sides[side++]);
        series->attachAxis(x_axis);
        series->attachAxis(y_axis);
        double low = points->isEmpty() ? 0 : points->front().y();
        double high = low;
        for (const QPointF& point : *points) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
        y_axis->setRange(low, high);
    }
    x_axis->setRange(0, distance);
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
BENCHMARK(BM_LoadWithChart)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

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
BENCHMARK(BM_ChartOnly)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(10));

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
BENCHMARK(BM_QLineSeriesFloor)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

#ifdef KESTRUN_BENCH_PAGE

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall clock and processor time of one piece of work.
struct Timed {
    double wall = 0;
    double cpu = 0;
    template <typename Work>
    void add(Work&& work) {
        double cpu_start = thread_seconds();
        auto start = Clock::now();
        work();
        wall += seconds_since(start);
        cpu += thread_seconds() - cpu_start;
    }
};

void report_ratio(benchmark::State& state, const char* name, const Timed& part,
                  const Timed& whole) {
    state.counters[std::string(name) + "_wall"] = part.wall / whole.wall;
    state.counters[std::string(name) + "_cpu"] = part.cpu / whole.cpu;
}

// The page over the library holding the large workout and a small one to select in between.
struct Page {
    std::unique_ptr<WorkoutBrowser> page;
    QTreeWidgetItem* large = nullptr;
    QTreeWidgetItem* small = nullptr;
    Page() {
        gps_file();
        Workout workout;
        workout.summary.set_start(11, 1, 3, 9, 0, 0);
        workout.summary.set_lap_count(1);
        LapRecord lap;
        lap.set_split(0, 5, 0, 0);
        workout.add_lap(lap);
        TrackLog track;
        for (int i = 0; i < 10; ++i) {
            TrackPoint p;
            p.set_satellites(7);
            p.set_datetime(11, 1, 3, 9, 0, static_cast<uint8_t>(i));
            track.add(p);
        }
        std::string file_name;
        write_track_log(workout, track, "small", 1.0, file_name);
        scan_library();
        // No timers: a selection is loaded at once, on the worker thread as in the program.
        BrowserServices services;
        services.load_in_background = true;
        page = std::make_unique<WorkoutBrowser>(std::move(services));
        page->resize(1100, 700);
        page->show();
        page->fill_activity_box();
        page->build_tree();
        large = find("2011/02/07_08:00:00");
        small = find("2011/01/03_09:00:00");
    }
    QTreeWidgetItem* find(const char* text) const {
        auto found = page->tree()->findItems(QString::fromLatin1(text),
                                             Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Selects the large workout with the given tab in front, until the page has painted.
    // The page's selection timer is left out: the selection is made, then loaded at once.
    void select(QTreeWidgetItem* item) {
        {
            QSignalBlocker quiet(page->tree());
            page->tree()->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
        }
        page->load_selected_workout();
        // The page takes the load when its event loop turns after the worker is done.
        while (!page->loaded_workout())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        page->repaint();
        QApplication::processEvents();
    }
    // Selects the large workout with the given tab in front, until the page has painted.
    void select_large(Timed& timed, int tab) {
        page->lap_tabs()->setCurrentIndex(tab);
        select(small);
        timed.add([&] { select(large); });
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<Page>& page_instance() {
    static std::unique_ptr<Page> instance;
    return instance;
}

Page& page() {
    if (!page_instance())
        page_instance() = std::make_unique<Page>();
    return *page_instance();
}

// The selection measured on the page: with the "Laps" tab (no chart), with the "Chart" tab, and
// the chart alone against the plain QLineSeries, one after the other in each round. Targets:
// with the chart at most 1.2 times the selection without it, the chart at least 20 times faster
// than the QLineSeries, the chart's peak memory under 30 MB.
void BM_SelectGpsWorkout(benchmark::State& state) {
    Page& p = page();
    if (!p.large || !p.small) {
        state.SkipWithError("the page lists no workouts");
        return;
    }
    QImage image(p.page->chart()->size(), QImage::Format_RGB32);
    Timed without, with, chart, floor;
    double chart_peak = 0;
    for (auto _ : state) {
        p.select_large(without, 0);
        p.select_large(with, 1);
        if (!p.page->chart()->is_track_chart() || !p.page->chart()->built())
            state.SkipWithError("the chart was not made");
        const LoadedWorkout* loaded = p.page->loaded_workout();
        if (!loaded) {
            state.SkipWithError("the page did not load the workout");
            break;
        }
        std::size_t base = reset_peak();
        chart.add([&] { show_chart(*loaded, image); });
        std::size_t peak = bench::peak_resident_bytes();
        chart_peak = std::max(chart_peak, static_cast<double>(peak > base ? peak - base : 0) / 1e6);
        floor.add([&] { show_line_series(*loaded, image); });
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["select_ms"] = without.wall / n * 1e3;
    state.counters["select_cpu_ms"] = without.cpu / n * 1e3;
    state.counters["select_chart_ms"] = with.wall / n * 1e3;
    state.counters["select_chart_cpu_ms"] = with.cpu / n * 1e3;
    state.counters["chart_cpu_ms"] = chart.cpu / n * 1e3;
    state.counters["qlineseries_cpu_ms"] = floor.cpu / n * 1e3;
    report_ratio(state, "with_over_without", with, without);
    report_ratio(state, "qlineseries_over_chart", floor, chart);
    state.counters["chart_peak_MB"] = chart_peak;
    // The selection's ratio by the window's own processor time: the load and, with the chart in
    // front, the chart's data are made on the worker thread.
    state.counters["targets_met"] =
        with.cpu / without.cpu <= 1.2 && floor.cpu / chart.cpu >= 20 && chart_peak < 30 ? 1 : 0;
}
BENCHMARK(BM_SelectGpsWorkout)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

#endif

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
#ifdef KESTRUN_BENCH_PAGE
    page();  // the page and its tree before any other measurement touches the library
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef KESTRUN_BENCH_PAGE
    page_instance().reset();
#endif
    return 0;
}
