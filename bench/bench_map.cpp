// The track map of a 1,000,000-point workout drawn at 800x600, against QPainter drawing every
// point as one polyline into a picture of the same size in the same run (target: the map in at
// most 1/20 of that time). The map's data (projection and simplification) is made once per
// workout; its first drawing at a zoom also works out that zoom's level, so both the first and
// the repeated drawings are timed, and the data itself. Times are the thread's processor time
// beside the wall clock, since a shared machine's wall clock says more about the other processes.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "chart/map_scene.h"
#include "chart/ui/paint/map_painting.h"
#include "support.h"

namespace {

using namespace kestrun;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPoints = 1000000;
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
BENCHMARK(BM_MapData)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_MapAgainstPolyline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    int qt_argc = 1;
    char name[] = "bench_map";
    char* qt_argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(qt_argc, qt_argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
