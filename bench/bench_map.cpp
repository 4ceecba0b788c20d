// The track map of a 1,000,000-point workout drawn at 800x600, against QPainter drawing every
// point as one polyline into a picture of the same size in the same run (target: the map in at
// most 1/20 of that time); and selecting that workout on the workout page with the "Map" tab in
// front against the same selection with the "Laps" tab in front (target: at most 1.2 times). The
// map's data (projection and simplification) is made once per workout; its first drawing at a zoom
// also works out that zoom's level, so both the first and the repeated drawings are timed, and the
// data itself. Times are the thread's processor time beside the wall clock, since a shared
// machine's wall clock says more about the other processes.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "browser/workout_browser.h"
#include "chart/map_scene.h"
#include "chart/ui/paint/map_painting.h"
#include "chart/ui/track_map_view.h"
#include "settings/library_state.h"
#include "support.h"
#include "workout/library.h"
#include "workout/track_log_file.h"

namespace {

using namespace kestrun;
using Clock = std::chrono::steady_clock;

// A million points; in the short mode (CI) few enough to run at once.
const std::size_t kPoints = kestrun::bench::short_mode() ? 20000 : 1000000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A point a second for 11.5 days: a wandering route of a few metres a step across the Alps,
// speed and heart rate varying, with a few gaps in the positions.
const TrackLog& big_track() {
    static const TrackLog track = [] {
        TrackLog t;
        t.reserve(kPoints);
        std::mt19937 random(11);
        std::normal_distribution<double> turn(0, 0.08);
        double latitude = 46.5;
        double longitude = 7.0;
        double heading = 0.5;
        for (std::size_t i = 0; i < kPoints; ++i) {
            heading += turn(random);
            latitude += 2.2e-5 * std::cos(heading);
            longitude += 3.2e-5 * std::sin(heading);
            TrackPoint p;
            p.set_satellites(7);
            auto s = static_cast<int64_t>(i);
            p.set_datetime(11, 2, static_cast<uint8_t>(7 + s / 86400),
                           static_cast<uint8_t>(s / 3600 % 24), static_cast<uint8_t>(s / 60 % 60),
                           static_cast<uint8_t>(s % 60));
            bool gap = i % 200000 > 199990;
            p.set_latitude(static_cast<int32_t>(latitude * 1e7));
            p.set_longitude(gap ? TrackPoint::kNoPosition : static_cast<int32_t>(longitude * 1e7));
            p.set_speed(static_cast<uint16_t>(1100 + 300 * std::sin(static_cast<double>(i) / 900)));
            p.set_heart_rate(
                static_cast<uint8_t>(140 + 25 * std::sin(static_cast<double>(i) / 1300)));
            p.set_step_distance(31);
            t.add(p);
        }
        return t;
    }();
    return track;
}

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Timed {
    double wall = 0;
    double cpu = 0;
    template <typename Work>
    void add(Work&& work) {
        double cpu_start = thread_seconds();
        auto start = Clock::now();
        work();
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += thread_seconds() - cpu_start;
    }
};

void report(benchmark::State& state, const char* name, const Timed& part, const Timed& whole) {
    auto n = static_cast<double>(state.iterations());
    state.counters[std::string(name) + "_ms"] = part.cpu / n * 1e3;
    state.counters[std::string(name) + "_ratio_cpu"] = part.cpu / whole.cpu;
    state.counters[std::string(name) + "_ratio_wall"] = part.wall / whole.wall;
}

// The map's data made from the track: projection, lap marks, simplification, colours.
void BM_MapData(benchmark::State& state) {
    const TrackLog& track = big_track();
    for (auto _ : state) {
        MapScene scene(track, nullptr, UnitSystem{}, MapColouring::Speed, false);
        benchmark::DoNotOptimize(scene.track().size());
    }
}
BENCHMARK(BM_MapData)->Unit(benchmark::kMillisecond)->Iterations(kestrun::bench::iterations(3));

// In each round: the map drawn the first time (its level worked out), drawn again, drawn zoomed
// in four steps on the middle, and the reference polyline of every point.
void BM_MapAgainstPolyline(benchmark::State& state) {
    const TrackLog& track = big_track();
    auto scene =
        std::make_unique<MapScene>(track, nullptr, UnitSystem{}, MapColouring::Speed, false);
    MapViewport view = fit_bounds(scene->track().bounds, kWidth, kHeight);
    MapViewport close = zoomed(view, 4, kWidth / 2.0, kHeight / 2.0);
    QPolygonF every;
    every.reserve(static_cast<qsizetype>(scene->track().size()));
    for (const WorldPoint& p : scene->track().points) {
        WorldPoint s = view.to_screen(p);
        every.append(QPointF(s.x, s.y));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    Timed first, again, zoomed_in, polyline;
    for (auto _ : state) {
        state.PauseTiming();
        scene =
            std::make_unique<MapScene>(track, nullptr, UnitSystem{}, MapColouring::Speed, false);
        state.ResumeTiming();
        auto draw = [&](const MapViewport& v) {
            image.fill(Qt::white);
            QPainter painter(&image);
            paint_map(painter, *scene, v, nullptr, nullptr);
        };
        first.add([&] { draw(view); });
        again.add([&] { draw(view); });
        zoomed_in.add([&] { draw(close); });
        polyline.add([&] {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(QColor(200, 40, 120), 3.0));
            painter.drawPolyline(every);
        });
    }
    report(state, "first", first, polyline);
    report(state, "again", again, polyline);
    report(state, "zoomed", zoomed_in, polyline);
    state.counters["polyline_ms"] = polyline.cpu / static_cast<double>(state.iterations()) * 1e3;
    state.counters["kept_points"] = static_cast<double>(scene->level_for(view.zoom).kept.size());
}
BENCHMARK(BM_MapAgainstPolyline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kestrun::bench::iterations(3));

// The page over a library holding the large workout and a small one to select in between.
struct Page {
    std::unique_ptr<WorkoutBrowser> page;
    QTreeWidgetItem* large = nullptr;
    QTreeWidgetItem* small = nullptr;
    Page() {
        bench::temp_library();
        Workout workout;
        workout.summary.set_start(11, 2, 7, 0, 0, 0);
        workout.summary.set_lap_count(20);
        for (int lap = 1; lap <= 20; ++lap) {
            int64_t end = lap * 50000;
            LapRecord record;
            record.set_split(static_cast<uint8_t>(end / 3600), static_cast<uint8_t>(end / 60 % 60),
                             static_cast<uint8_t>(end % 60), 0);
            workout.add_lap(record);
        }
        std::string file_name;
        write_track_log(workout, big_track(), "large", 1.0, file_name);
        Workout little;
        little.summary.set_start(11, 1, 3, 9, 0, 0);
        little.summary.set_lap_count(1);
        LapRecord lap;
        lap.set_split(0, 5, 0, 0);
        little.add_lap(lap);
        TrackLog few;
        for (int i = 0; i < 10; ++i) {
            TrackPoint p;
            p.set_satellites(7);
            p.set_datetime(11, 1, 3, 9, 0, static_cast<uint8_t>(i));
            few.add(p);
        }
        write_track_log(little, few, "small", 1.0, file_name);
        scan_library();
        BrowserServices services;  // no timers: a selection loads at once
        page = std::make_unique<WorkoutBrowser>(std::move(services));
        page->resize(1100, 700);
        page->show();
        page->fill_activity_box();
        page->build_tree();
        large = find("2011/02/07_00:00:00");
        small = find("2011/01/03_09:00:00");
    }
    QTreeWidgetItem* find(const char* text) const {
        auto found = page->tree()->findItems(QString::fromLatin1(text),
                                             Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    void select(QTreeWidgetItem* item) {
        {
            QSignalBlocker quiet(page->tree());
            page->tree()->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
        }
        page->load_selected_workout();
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

// The selection with the "Laps" tab in front and with the "Map" tab in front, one after the
// other in each round, until the page has painted; and, beside it, the wall time until the map
// shows the track (its data is made on a thread of its own).
void BM_SelectWithMapTab(benchmark::State& state) {
    // Made here, not as a static: the page must go before the application at the end.
    auto page = std::make_unique<Page>();
    if (!page->large || !page->small) {
        state.SkipWithError("the page lists no workouts");
        return;
    }
    Timed laps, map;
    double shown = 0;  // wall seconds from the selection until the map shows the track
    for (auto _ : state) {
        page->select_large(laps, 0);
        auto start = Clock::now();
        page->select_large(map, 2);
        // The map's data comes from its own thread after the selection; wait for it, untimed
        // but for the wall clock, and check that it is the workout's.
        TrackMapView* view = page->page->map();
        while (view && !view->built())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        view->repaint();
        shown += std::chrono::duration<double>(Clock::now() - start).count();
        if (!view || !view->scene() || view->scene()->track().size() < kPoints / 2) {
            state.SkipWithError("the map did not show the workout");
            return;
        }
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["laps_ms"] = laps.cpu / n * 1e3;
    state.counters["map_ms"] = map.cpu / n * 1e3;
    state.counters["map_over_laps_cpu"] = map.cpu / laps.cpu;
    state.counters["map_over_laps_wall"] = map.wall / laps.wall;
    state.counters["map_shown_wall_ms"] = shown / n * 1e3;
    page->page->lap_tabs()->setCurrentIndex(0);
}
BENCHMARK(BM_SelectWithMapTab)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kestrun::bench::iterations(4));

}  // namespace

int main(int argc, char** argv) {
    int qt_argc = 1;
    char name[] = "bench_map";
    char* qt_argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(qt_argc, qt_argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
