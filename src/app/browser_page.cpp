// The main window's data view page: the workout browser with the program's services.
#include "app/main_window.h"
#include "browser/activity_dialogs.h"
#include "browser/workout_browser.h"
#include "platform/desktop_lookup.h"
#include "platform/qt/qt_trash.h"
#include "settings/language.h"
#include "workout/library.h"

namespace kestrun {

void MainWindow::create_browser_page() {
    if (browser_)
        return;
    trash_ = std::make_unique<QtTrash>();
    desktop_ = std::make_unique<PosixDesktopLookup>();
    activity_dialogs_ = std::make_unique<QtActivityDialogs>(this);

    BrowserServices services;
    services.prompter = prompter_;
    services.dialogs = activity_dialogs_.get();
    services.trash = trash_.get();
    services.launcher = launcher_;
    services.desktop = desktop_.get();
    services.status_text = [this](int pane, const std::string& text) {
        set_status_text(pane, QString::fromStdString(text));
    };
    services.load_in_background = true;
    browser_ = new WorkoutBrowser(std::move(services), this);

    PageHooks hooks;
    // The hooks go with the page at a swap; they check the browser all the same.
    hooks.fill_activities = [this] {
        if (browser_)
            browser_->fill_activity_box();
    };
    hooks.refresh_language = [this] {
        if (!browser_)
            return;
        browser_->refresh_language();
        browser_->fill_activity_box();
        browser_->release_tracks_later();
    };
    hooks.refresh = [this] {
        if (browser_)
            browser_->refresh_library();
    };
    hooks.store_layout = [this] {
        if (browser_)
            browser_->store_layout();
    };
    hooks.library_moved = [this] {
        if (!browser_)
            return;
        browser_->refresh_library();
        browser_->fill_activity_box();
    };
    hooks.reload_selection = [this] {
        if (browser_)
            browser_->load_selected_workout();
    };
    set_page(browser_, std::move(hooks));
    // The first scan of the library fills the tree.
    browser_->refresh_library();
}

}  // namespace kestrun
