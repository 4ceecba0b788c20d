// The main window's device commands: the stopwatch download, the packet dialog, the burn-in test
// and the memory dump of the browser's "ram" button, in their own windows.
#include "app/core/log_file.h"
#include "app/device_windows.h"
#include "app/main_window.h"
#include "browser/workout_browser.h"
#include "platform/hid_transport.h"
#include "settings/registry_switches.h"

namespace kestrun {

// Builds the device windows once and links them to the main window: status texts, the browser's
// refresh after a download, and the log. Each of the on_ commands below does nothing until this
// has run.
void MainWindow::create_device_windows() {
    if (devices_)
        return;
    DeviceHooks hooks;
    hooks.set_status_text = [this](int pane, const QString& text) { set_status_text(pane, text); };
    hooks.refresh_after_download = [this](const std::string& last_written_path) {
        if (browser_)
            browser_->refresh_after_download(last_written_path);
    };
    hooks.append_log_line = [](const std::string& line) { AppendLogLine(line); };
    DeviceOptions options;
    options.transfer.debug_level = [] { return debug_level(); };
    options.packet_dump = packet_dump_switch();
    devices_ = std::make_unique<DeviceWindows>(this, *prompter_, system_hid_transport(),
                                               std::move(hooks), std::move(options));
    // The memory-dump request is connected only if the browser page already exists at this point.
    if (browser_)
        connect(browser_, &WorkoutBrowser::memory_dump_requested, devices_.get(),
                [this] { devices_->memory_dump(); });
    // The release step uses devices_, so it must run before the destroy step resets it, as the
    // exit sequence does.
    set_transfer_exit_steps([this] { devices_->release(); }, [this] { devices_.reset(); });
}

void MainWindow::on_receive_watch_data() {
    if (devices_)
        devices_->receive_watch_data();
}

void MainWindow::on_packet() {
    if (devices_)
        devices_->show_packet_dialog();
}

void MainWindow::on_burn_in_test() {
    if (devices_)
        devices_->burn_in_test();
}

void MainWindow::on_reset_to_normal_mode() {
    if (devices_)
        devices_->reset_to_normal_mode();
}

}  // namespace kestrun
