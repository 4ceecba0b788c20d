#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/core/exit_sequence.h"
#include "app/core/start_options.h"
#include "app/core/window_rules.h"
#include "browser/workout_browser.h"
#include "settings/app_settings.h"
#include "ui/qt/qt_timer_host.h"

class QLabel;

namespace kestrun {

class ActivityDialogs;
class DesktopLookup;
class DeviceWindows;
class Launcher;
class Prompter;
class TrainingSummaryWindow;
class Trash;

// What the data view page does for the main window; each may be left empty.
struct PageHooks {
    std::function<void()> fill_activities;   // post-initialisation: the activity box
    std::function<void()> refresh_language;  // the current language's texts
    std::function<void()> refresh;           // View > Refresh and after the Options dialog
    std::function<void()> store_layout;      // exit: "ControlsPos"
    // After the Options dialog: the data path changed (the new library in every control), or
    // nothing the page shows changed but the settings (the selected workout loaded again).
    // Empty: `refresh`.
    std::function<void()> library_moved;
    std::function<void()> reload_selection;
};

struct MainWindowOptions {
    std::string command_line;      // the whole command line after the program name
    Prompter* prompter = nullptr;  // nullptr: Qt's dialogs
    Launcher* launcher = nullptr;  // nullptr: the desktop's
    bool quit_on_exit = true;      // the exit sequence ends the event loop
    // After the initialisation: the workout file of this name selected, this page tab in front.
    std::string select_workout;
    StartTab start_tab = StartTab::kNone;
};

// The main window: frames the data view page, owns the settings, builds its menu in the current
// language, shows the six status panes and turns menu commands into calls of the parts that
// implement them. The device messages are answered by DeviceWindows (device_windows.h).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kPostInitTimer = 8;

    explicit MainWindow(MainWindowOptions options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The initialisation: log file, migration, settings, the Data Path dialog, the user's profile,
    // the menu and timer 8. False when the Data Path dialog ended without "Ok": the program ends.
    bool initialise();

    // Seams for the pages and windows that live in the frame.
    void set_page(QWidget* page, PageHooks hooks = {});
    QWidget* page() const { return page_; }
    void set_status_text(int pane, const QString& text);
    QString status_text(int pane) const;
    void set_transfer_exit_steps(std::function<void()> release, std::function<void()> destroy);

    // The data view page (the workout browser); null until the initialisation made it.
    WorkoutBrowser* browser() const { return browser_.data(); }
    Prompter& prompter() { return *prompter_; }
    Launcher& launcher() { return *launcher_; }
    AppSettings& settings() { return settings_; }
    // The device commands and their windows; null until the initialisation made them.
    DeviceWindows* devices() const { return devices_.get(); }
    bool started_hidden() const { return startup_; }
    bool exited() const { return exited_; }

    // The menu commands.
    void on_import();
    // File > Import folder: a folder picked, its workout files imported in FolderImportDialog.
    void on_import_folder();
    void on_export();
    void on_exit();
    void on_refresh();
    // View > "Training summary": opens (or raises) the window, which follows the page's tree.
    void on_training_summary();
    void on_receive_watch_data();
    void on_option();
    void on_quick_guide();
    void on_about();
    void on_packet();
    void on_burn_in_test();
    void on_reset_to_normal_mode();
    // Runs the command of a menu id; false for an unknown id.
    bool run_command(int command);

    // The exit sequence (File > Exit, the close box, the end of the desktop session); runs once.
    void exit_program();
    // The desktop session ends: the diagnostic line, then the exit sequence.
    void end_session();

    // Rebuilds the menu in the current language (and with "PacketDump").
    void build_menu();
    // Timer 8: the post-initialisation step.
    void post_initialise();
    // The start options' workout and tab (--select, --tab).
    void show_start_selection();

signals:
    void exit_finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void create_status_bar();
    void show_message(int text_id, int icon);
    WindowGeometry geometry_for_save() const;
    // Makes the workout browser page with its services and puts it in the frame.
    void create_browser_page();
    // Makes the device windows (transfer window, packet dialog, burn-in dialogs) and wires their
    // commands (device_commands.cpp).
    void create_device_windows();

    MainWindowOptions options_;
    std::unique_ptr<Prompter> own_prompter_;
    std::unique_ptr<Launcher> own_launcher_;
    Prompter* prompter_ = nullptr;
    Launcher* launcher_ = nullptr;
    QtTimerHost timers_;
    AppSettings settings_;
    bool startup_ = false;
    bool exited_ = false;
    QPointer<QWidget> page_;
    PageHooks page_hooks_;
    ExitSteps exit_steps_;
    std::array<QLabel*, kStatusPanes.size()> panes_{};
    std::unique_ptr<Trash> trash_;
    std::unique_ptr<DesktopLookup> desktop_;
    std::unique_ptr<ActivityDialogs> activity_dialogs_;
    // The page's browser while it is the page: a page swap deletes it and this turns null.
    // Both live on the window thread.
    QPointer<WorkoutBrowser> browser_;
    QPointer<TrainingSummaryWindow> training_summary_;
    std::unique_ptr<DeviceWindows> devices_;
};

}  // namespace kestrun
