#pragma once

#include <functional>
#include <string>

#include "platform/system_info.h"
#include "settings/browser_switches.h"

class QMenu;
class QPoint;
class QThreadPool;

namespace kestrun {

class ActivityDialogs;
class BackgroundJob;
class DesktopLookup;
class Launcher;
class Prompter;
class TimerHost;
class Trash;

// Text for a pane of the main window's status bar.
using StatusText = std::function<void(int pane, const std::string& text)>;
// Opens a popup menu at a screen position and returns the command id of the chosen entry, or 0.
using MenuRunner = std::function<int(QMenu& menu, const QPoint& global_position)>;
// Runs a long import or export: starts the job, returns once its work returned with the job's
// result, and sets `cancelled` when the user cancelled it.
using JobRunner = std::function<int(BackgroundJob& job, const std::string& title, bool& cancelled)>;

// Everything the page reaches outside itself. Each pointer must outlive the page.
struct BrowserServices {
    Prompter* prompter = nullptr;
    ActivityDialogs* dialogs = nullptr;
    Trash* trash = nullptr;
    Launcher* launcher = nullptr;
    const DesktopLookup* desktop = nullptr;
    TimerHost* timers = nullptr;                // null: Qt timers of the page
    StatusText status_text;                     // empty: no status bar
    std::function<BrowserSwitches()> switches;  // empty: current_browser_switches
    MenuRunner run_menu;                        // empty: the menu's own exec at the position
    JobRunner run_job;                          // empty: a progress dialog with Cancel
    // Workout files are read on a worker thread and shown when read; off, they are read at once.
    bool load_in_background = false;
    QThreadPool* load_pool = nullptr;  // null: Qt's global pool
    // The local date and time now: the calendar starts on today. Empty: the system's clock.
    std::function<LocalDateTime()> now;
    // Called on the reading thread as the read of a workout file begins.
    std::function<void(const std::string& path)> reading;
};

}  // namespace kestrun
