// A full download of a stopwatch holding 99 sessions and 2,000 laps from the simulated clip with a
// 1 ms answer delay, once through the transfer window and the main window's device commands and
// once through `kestrun-cli download`, alternately in the same run and with the same link timing.
// Both include filing the 99 workouts. While the window downloads, a 5 ms timer ticks on its event
// loop; the longest gap between two ticks is the longest stall of the window, set beside the
// longest gap of the same timer on an idle event loop right after each download.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/device_windows.h"
#include "clip_server.h"
#include "platform/sim_clip_transport.h"
#include "settings/library_state.h"
#include "stopwatch/ui/transfer_dialog.h"
#include "support.h"
#include "ui/prompter.h"

extern char** environ;

namespace {

using namespace kestrun;
using Clock = std::chrono::steady_clock;

// 20 sessions of 21 laps and 79 of 20 laps that share two lap chains, as 2,000 laps of their own
// would not fit into 8 KB.
clipsim::MemoryImage full_stopwatch() {
    std::string error;
    const clipsim::Scenario scenario = clipsim::parse_scenario(
        "session 2011-01-01 06:00:00 blocks 10\nlaps 21 0:01:00.00\n"
        "session 2011-01-02 06:00:00 blocks 10\nlaps 20 0:01:00.00\n",
        error);
    clipsim::MemoryImage image = clipsim::build_image(scenario, error);
    if (!error.empty())
        std::abort();
    for (int slot = 2; slot < 99; ++slot) {
        uint8_t* entry = &image[16 * slot];
        std::copy_n(&image[slot <= 20 ? 0 : 16], 12, entry);
        entry[0] = static_cast<uint8_t>(((slot + 1) / 10) << 4 | (slot + 1) % 10);
        entry[4] = static_cast<uint8_t>(((slot % 28 + 1) / 10) << 4 | (slot % 28 + 1) % 10);
        entry[5] = static_cast<uint8_t>(slot / 28 + 2);
    }
    return image;
}

struct Setup {
    std::string folder;
    std::string socket;
    std::unique_ptr<clipsim::ClipServer> server;

    Setup() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrun-bench-window-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        socket = folder + "/clip.sock";
        clipsim::ServerOptions options;
        options.socket_path = socket;
        options.delay = std::chrono::microseconds(1000);
        server = std::make_unique<clipsim::ClipServer>(full_stopwatch(),
                                                       std::vector<clipsim::Fault>{}, options);
        std::string error;
        if (!server->start(error))
            std::abort();
    }
    ~Setup() {
        server.reset();
        std::filesystem::remove_all(folder);
    }
    std::string data_path(const char* who) const { return folder + "/" + who; }
    void fresh_data(const char* who) const {
        std::filesystem::remove_all(data_path(who));
        std::filesystem::create_directories(data_path(who) + "/user");
    }
};

// `kestrun-cli download` in its own settings folder; the wall time of the whole process.
double cli_download_seconds(const Setup& setup) {
    setup.fresh_data("cli");
    const std::string program = std::string(KESTRUN_BIN_DIR) + "/kestrun-cli";
    const std::string data = setup.data_path("cli");
    std::vector<std::string> env_text = {
        "KESTRUN_CLIP_SOCKET=" + setup.socket, "HOME=" + setup.folder,
        "XDG_CONFIG_HOME=" + setup.folder + "/config", "KESTRUN_PROGRAM_DIR=" + setup.folder,
        "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (std::string& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::string a0 = program, a1 = "--data-path", a2 = data, a3 = "download";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto started = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds;
}

struct WindowRun {
    double seconds = -1;
    double longest_gap_ms = 0;
};

// Data transfer > Receive watch data in the window, until the main window's end message.
WindowRun window_download_seconds(const Setup& setup) {
    setup.fresh_data("window");
    LibraryPaths paths;
    paths.data_path = setup.data_path("window");
    paths.user_name = "user";
    library_state().set_paths(paths);

    SimClipTransport transport(setup.socket);
    ScriptedPrompter prompter;
    QWidget main_window;
    DeviceOptions options;
    options.transfer.debug_level = [] { return 1; };
    options.transfer.debug_print = [](const std::string&) {};
    DeviceWindows devices(&main_window, prompter, transport, DeviceHooks{}, options);

    WindowRun run;
    QElapsedTimer since_tick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    const bool trace = std::getenv("BENCH_TRACE") != nullptr;
    const auto begun = Clock::now();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gap = static_cast<double>(since_tick.nsecsElapsed()) / 1e6;
        if (trace && gap > 20)
            std::fprintf(stderr, "gap %.1f ms ending at %.3f s\n", gap,
                         std::chrono::duration<double>(Clock::now() - begun).count());
        run.longest_gap_ms = std::max(run.longest_gap_ms, gap);
        since_tick.restart();
    });
    since_tick.start();
    ticker.start();

    const auto started = Clock::now();
    devices.receive_watch_data();
    double hidden_at = 0;
    while (prompter.messages().empty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (hidden_at == 0 && !devices.transfer_dialog().isVisible())
            hidden_at = std::chrono::duration<double>(Clock::now() - started).count();
    }
    if (std::getenv("BENCH_TRACE"))
        std::fprintf(stderr, "hidden at %.3f\n", hidden_at);
    run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // The last gap, up to the end message, counts too.
    run.longest_gap_ms =
        std::max(run.longest_gap_ms, static_cast<double>(since_tick.nsecsElapsed()) / 1e6);
    ticker.stop();
    if (prompter.messages().back().text != "Data transfer is completed")
        run.seconds = -1;
    return run;
}

// The floor the machine sets: the longest gap between ticks of the same 5 ms timer on an idle
// event loop for `seconds`. On a loaded machine the timer waits for a processor even when the
// window does nothing.
double idle_longest_gap_ms(double seconds) {
    double longest_gap = 0;
    QElapsedTimer since_tick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_gap = std::max(longest_gap, static_cast<double>(since_tick.nsecsElapsed()) / 1e6);
        since_tick.restart();
    });
    since_tick.start();
    ticker.start();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < static_cast<qint64>(seconds * 1e3))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ticker.stop();
    return longest_gap;
}

void BM_IdleEventLoopGaps(benchmark::State& state) {
    double longest_gap = 0;
    for (auto _ : state)
        longest_gap = std::max(longest_gap, idle_longest_gap_ms(2.5));
    state.counters["longest_gap_ms"] = longest_gap;
}
BENCHMARK(BM_IdleEventLoopGaps)->Iterations(bench::iterations(3))->Unit(benchmark::kMillisecond);

void BM_DownloadWindowVersusCli(benchmark::State& state) {
    Setup setup;
    double window = 0, cli = 0, longest_gap = 0, idle_gap = 0;
    for (auto _ : state) {
        const double cli_seconds = cli_download_seconds(setup);
        const WindowRun run = window_download_seconds(setup);
        if (cli_seconds < 0 || run.seconds < 0) {
            state.SkipWithError("a download failed");
            return;
        }
        cli += cli_seconds;
        window += run.seconds;
        longest_gap = std::max(longest_gap, run.longest_gap_ms);
        state.SetIterationTime(run.seconds);
        state.PauseTiming();
        idle_gap = std::max(idle_gap, idle_longest_gap_ms(run.seconds));
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["window_ms"] = window / runs * 1e3;
    state.counters["cli_ms"] = cli / runs * 1e3;
    state.counters["window_over_cli"] = window / cli;
    state.counters["longest_stall_ms"] = longest_gap;
    // The target: the window's longest stall at most 20 ms above the longest gap of an idle
    // event loop, measured in the same rounds for as long as each download took.
    state.counters["idle_longest_gap_ms"] = idle_gap;
    state.counters["stall_above_idle_ms"] = longest_gap - idle_gap;
    state.counters["target_met"] = longest_gap <= idle_gap + 20 ? 1 : 0;
}
BENCHMARK(BM_DownloadWindowVersusCli)
    ->UseManualTime()
    ->Iterations(bench::iterations(5))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
