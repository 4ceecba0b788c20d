#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/device_windows.h"
#include "platform/sim_clip_transport.h"
#include "settings/library_state.h"
#include "stopwatch/clip_fixture.h"
#include "stopwatch/packet_log.h"
#include "stopwatch/ui/burn_in_dialogs.h"
#include "stopwatch/ui/packet_dialog.h"
#include "stopwatch/ui/transfer_dialog.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "ui/prompter.h"

namespace kestrun::testing {

// Runs the event loop until `done` holds or 20 seconds pass.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 20000) {
    return QTest::qWaitFor(done, timeout_ms);
}

// After the awaited condition: runs the event loop a little longer, for the checks whose point is
// that nothing more comes (a late message would arrive in this time).
inline void stay_quiet() {
    QTest::qWait(50);
}

// The main window around the device commands: a plain window, the prompter, the status panes,
// the browser's refresh and the log file, all recorded.
struct DeviceRig : ::testing::Test {
    TempDir data;
    ScriptedPrompter prompter;
    QWidget main_window;
    std::map<int, QString> panes;
    std::vector<std::string> refreshed;  // the paths handed to the browser
    std::vector<std::string> log_lines;
    ManualTimerHost countdown_timers;
    int debug_level = 1;
    std::unique_ptr<DeviceWindows> devices;

    void SetUp() override {
        LibraryPaths paths;
        paths.data_path = data.path();
        paths.user_name = "user";
        library_state().set_paths(paths);
        ::mkdir((data.path() + "/user").c_str(), 0700);
        main_window.resize(800, 600);
        main_window.show();
    }
    void TearDown() override {
        devices.reset();
        packet_log().set_logging(false);
    }

    DeviceOptions options() {
        DeviceOptions o;
        o.transfer.link_timing = fast_timing();
        o.transfer.pause_before_download = std::chrono::milliseconds(0);
        o.transfer.debug_level = [this] { return debug_level; };
        o.transfer.data_path = [this] { return data.path(); };
        o.transfer.debug_print = [](const std::string&) {};
        o.burn_in_timers = &countdown_timers;
        return o;
    }

    void open(HidTransport& transport, DeviceOptions o) {
        DeviceHooks hooks;
        hooks.set_status_text = [this](int pane, const QString& text) { panes[pane] = text; };
        hooks.refresh_after_download = [this](const std::string& path) {
            refreshed.push_back(path);
        };
        hooks.append_log_line = [this](const std::string& line) { log_lines.push_back(line); };
        devices = std::make_unique<DeviceWindows>(&main_window, prompter, transport,
                                                  std::move(hooks), std::move(o));
    }
    void open(HidTransport& transport) { open(transport, options()); }

    TransferDialog& transfer() { return devices->transfer_dialog(); }
    PacketDialog& packet() { return devices->packet_dialog(); }

    // Waits until the transfer window has closed and the main window's answer came.
    bool wait_for_end(std::size_t messages = 1) {
        return wait_until(
            [&] { return !transfer().isVisible() && prompter.messages().size() >= messages; });
    }
    std::string last_message() {
        const auto shown = prompter.messages();
        return shown.empty() ? std::string() : shown.back().text;
    }
    std::vector<std::string> files_in(const std::string& relative) {
        std::vector<std::string> names;
        const std::string folder = data.path() + "/user/" + relative;
        if (!std::filesystem::exists(folder))
            return names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace kestrun::testing
