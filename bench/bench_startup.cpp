// Start-up of the whole kestrun process, from exec to the first paint of its main window on the
// offscreen platform, beside an empty QMainWindow program started the same way, alternately in
// the same run. Each is measured over whole processes: wall time per start, and the child's peak
// resident memory. The goal: kestrun within 3 times the time (x_empty) and twice the memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef KESTRUN_BENCH_WITH_QT
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#endif

#include "support.h"

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    bool ok = false;
    long peak_rss_kib = 0;
};

ChildRun run_child(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.peak_rss_kib = usage.ru_maxrss;
    }
    return run;
}

std::string self_path() {
    return fs::read_symlink("/proc/self/exe").string();
}

// A program folder, a home and a library with the user folder, so no Data Path dialog appears.
class EmptyLibrary {
public:
    EmptyLibrary() {
        root_ = fs::temp_directory_path() / ("kestrun-bench-startup-" + std::to_string(getpid()));
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "home/.config");
        fs::create_directories(root_ / "home/.local/share/Kestrun/user/user");
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all);
        setenv("KESTRUN_PROGRAM_DIR", (root_ / "program").c_str(), 1);
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "home/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        setenv("KESTRUN_REGISTRY", (root_ / "registry.ini").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KESTRUN_EXIT_AT_FIRST_PAINT", "1", 1);
    }
    ~EmptyLibrary() {
        std::error_code error;
        fs::remove_all(root_, error);
    }

private:
    fs::path root_;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// kestrun and the empty main window started alternately, so that both meet the same load of a
// shared machine; the iteration time is kestrun's. Target: kestrun within 3 times the time.
void BM_KestrunStartBesideEmptyMainWindow(benchmark::State& state) {
    EmptyLibrary library;
    const std::vector<std::string> kestrun = {std::string(KESTRUN_BIN_DIR) + "/kestrun"};
    const std::vector<std::string> empty = {self_path(), "--empty-main-window"};
    double kestrun_seconds = 0, empty_seconds = 0;
    long kestrun_peak = 0, empty_peak = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const ChildRun reference = run_child(empty);
        const double reference_seconds = seconds_since(start);
        start = std::chrono::steady_clock::now();
        const ChildRun run = run_child(kestrun);
        const double seconds = seconds_since(start);
        if (!run.ok || !reference.ok) {
            state.SkipWithError("a program did not start and paint");
            return;
        }
        state.SetIterationTime(seconds);
        kestrun_seconds += seconds;
        empty_seconds += reference_seconds;
        kestrun_peak = std::max(kestrun_peak, run.peak_rss_kib);
        empty_peak = std::max(empty_peak, reference.peak_rss_kib);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["kestrun_ms"] = kestrun_seconds / n * 1e3;
    state.counters["empty_ms"] = empty_seconds / n * 1e3;
    state.counters["x_empty"] = kestrun_seconds / empty_seconds;
    state.counters["peak_rss_kib"] = static_cast<double>(kestrun_peak);
    state.counters["empty_peak_rss_kib"] = static_cast<double>(empty_peak);
    state.counters["target_met"] = kestrun_seconds <= 3 * empty_seconds ? 1 : 0;
}

BENCHMARK(BM_KestrunStartBesideEmptyMainWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kestrun::bench::iterations(20));

// The reference program: a QMainWindow shown and left at its first paint.
int run_empty_main_window(int argc, char** argv) {
#ifdef KESTRUN_BENCH_WITH_QT
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(760, 600);
    struct FirstPaint : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, [] { _exit(0); });
            return QObject::eventFilter(watched, event);
        }
    } first_paint;
    window.installEventFilter(&first_paint);
    window.show();
    return application.exec();
#else
    (void)argc;
    (void)argv;
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--empty-main-window")
        return run_empty_main_window(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
