// Start-up of the whole kestrun process, from exec to the first paint of its main window on the
// offscreen platform, beside an empty QMainWindow program started the same way in the same run.
// Each is measured over whole processes: wall time per start, and the child's peak resident
// memory (counter peak_rss_kib). The goal: kestrun within 3 times the time and twice the memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

void measure_starts(benchmark::State& state, const std::vector<std::string>& args) {
    EmptyLibrary library;
    long peak = 0;
    for (auto _ : state) {
        const ChildRun run = run_child(args);
        if (!run.ok) {
            state.SkipWithError("the program did not start and paint");
            return;
        }
        peak = std::max(peak, run.peak_rss_kib);
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
}

void BM_EmptyMainWindowStart(benchmark::State& state) {
    measure_starts(state, {self_path(), "--empty-main-window"});
}

void BM_KestrunStart(benchmark::State& state) {
    measure_starts(state, {std::string(KESTRUN_BIN_DIR) + "/kestrun"});
}

BENCHMARK(BM_EmptyMainWindowStart)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(kestrun::bench::min_seconds(3.0));
BENCHMARK(BM_KestrunStart)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(kestrun::bench::min_seconds(3.0));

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
