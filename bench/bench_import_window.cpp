// File > Import of a 1,000,000-point GPX file through the workout page, as the user starts it:
// the import runs behind its progress dialog while a 5 ms timer ticks on the window's event loop.
// The longest gap between two ticks is the longest time the window did not paint; it is set
// beside the longest gap of the same timer on an idle event loop for as long, measured right
// after. The goal: no stall over 50 ms. The short mode imports 20,000 points.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/activity_dialogs.h"
#include "browser/workout_browser.h"
#include "platform/launcher.h"
#include "platform/trash.h"
#include "settings/library_state.h"
#include "support.h"
#include "ui/prompter.h"
#include "workout/library.h"

namespace {

using namespace kestrun;

// A run of one point a second on a straight line, every point with time, height and heart rate.
std::string write_gpx(std::size_t points) {
    const std::string path = bench::temp_library() + "/../import-window.gpx";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    char line[256];
    for (std::size_t i = 0; i < points; ++i) {
        const long t = static_cast<long>(i);
        std::snprintf(
            line, sizeof line,
            "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2011-02-%02ldT%02ld:%02ld:"
            "%02ldZ</time><extensions><hr>%ld</hr></extensions></trkpt>\n",
            47.0 + static_cast<double>(i) * 1e-6, 8.0 + static_cast<double>(i) * 1e-6,
            400.0 + static_cast<double>(i % 100), 1 + t / 86400, t / 3600 % 24, t / 60 % 60, t % 60,
            120 + t % 50);
        out << line;
    }
    out << "</trkseg></trk></gpx>\n";
    return path;
}

// The longest gap between ticks of a 5 ms timer while `work` runs on the event loop.
template <typename Work>
double longest_gap_ms(Work&& work) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    QApplication::processEvents();
    last = clock.nsecsElapsed();
    work();
    QApplication::processEvents();
    return static_cast<double>(longest) / 1e6;
}

void BM_ImportThroughTheWindow(benchmark::State& state) {
    const std::size_t points = bench::short_mode() ? 20000 : 1000000;
    const std::string gpx = write_gpx(points);
    ScriptedPrompter prompter;
    ScriptedActivityDialogs dialogs;
    FakeTrash trash;
    FakeLauncher launcher;
    BrowserServices services;
    services.prompter = &prompter;
    services.dialogs = &dialogs;
    services.trash = &trash;
    services.launcher = &launcher;
    services.switches = [] { return BrowserSwitches{}; };
    WorkoutBrowser page(std::move(services));
    page.resize(760, 540);
    page.show();
    QApplication::processEvents();

    double stall = 0, idle = 0, seconds = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(library_state().workout_folder() + "/2011");
        scan_library();
        page.refresh_library();
        prompter.answer_open({gpx});
        QElapsedTimer run;
        run.start();
        stall = std::max(stall, longest_gap_ms([&] { page.import_workouts(); }));
        const qint64 took = run.elapsed();
        seconds = static_cast<double>(took) / 1e3;
        // The floor the machine sets: the same timer on an idle loop for as long.
        idle = std::max(idle, longest_gap_ms([&] {
                            QElapsedTimer wait;
                            wait.start();
                            while (wait.elapsed() < took)
                                QApplication::processEvents(QEventLoop::AllEvents, 5);
                        }));
        // Every point must have come through: the import is done and its file is in the library.
        const std::string imported =
            library_state().workout_folder() + "/2011/02/20110201000000.tkl";
        if (!std::filesystem::exists(imported)) {
            state.SkipWithError("the import wrote no track log");
            return;
        }
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["import_s"] = seconds;
    state.counters["longest_stall_ms"] = stall;
    state.counters["idle_longest_gap_ms"] = idle;
    state.counters["target_met"] = stall <= 50 ? 1 : 0;
}

BENCHMARK(BM_ImportThroughTheWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations(3))
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
