/*
 * Builds the main window: a placeholder page, a status bar of labelled panes, and a menu built
 * from the menu model whose actions reach run_command by command id. initialise creates the log
 * and asks for the data path, then loads the user's settings and calls create_browser_page and
 * create_device_windows. It then arms a timer for post_initialise, which fills the page, applies a
 * translated language, and either exits at once for a startup command line or shows the start
 * selection. A page registers its hooks through set_page, and exit_program runs the exit sequence
 * once, whether it is reached from Exit, closing the window or end_session.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QWindow>

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/core/app_version.h"
#include "app/core/log_file.h"
#include "app/core/main_commands.h"
#include "app/core/window_rules.h"
#include "app/device_windows.h"
#include "app/folder_import_dialog.h"
#include "browser/activity_dialogs.h"
#include "browser/training_summary_window.h"
#include "browser/workout_browser.h"
#include "platform/debug_print.h"
#include "platform/desktop_lookup.h"
#include "platform/program_folder.h"
#include "platform/qt/qt_launcher.h"
#include "platform/text_format.h"
#include "platform/trash.h"
#include "settings/current_settings.h"
#include "settings/data_path.h"
#include "settings/kml_options.h"
#include "settings/language.h"
#include "settings/registry_switches.h"
#include "settings/settings_start.h"
#include "settings/settings_store.h"
#include "settings/ui/data_path_dialog.h"
#include "settings/ui/options_dialog.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_prompter.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"
#include "workout/folder_import.h"
#include "workout/summary_cache.h"

namespace kestrun {

namespace {

// Any nonzero debug level counts as set.
bool debug_level_set() {
    return debug_level() != 0;
}

// What a status pane is for, for screen readers.
constexpr int kPaneNameIds[kStatusPanes.size()] = {kStrPaneStatus,   kStrPaneVersion,
                                                   kStrPaneWatch,    kStrPaneComPort,
                                                   kStrPaneLineRate, kStrPanePageInfo};

}  // namespace

// An injected prompter or launcher is used as given; otherwise the window creates and owns a Qt
// one, and prompter_ and launcher_ point at whichever is used.
MainWindow::MainWindow(MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), timers_(this) {
    setObjectName(QStringLiteral("MainWindow"));
    if (options_.prompter) {
        prompter_ = options_.prompter;
    } else {
        own_prompter_ = std::make_unique<QtPrompter>(this);
        prompter_ = own_prompter_.get();
    }
    if (options_.launcher) {
        launcher_ = options_.launcher;
    } else {
        own_launcher_ = std::make_unique<QtLauncher>();
        launcher_ = own_launcher_.get();
    }
    // Decided once here; post_initialise reads it to exit instead of showing the start selection.
    startup_ = is_startup_command_line(options_.command_line);
    setWindowIcon(app_icon());
    setMinimumSize(kMinWindowWidth, kMinWindowHeight);
    // Resizing moves in steps of kSizingGrid pixels in both directions.
    setSizeIncrement(kSizingGrid, kSizingGrid);
    resize(760, 600);

    auto* placeholder = new QLabel(qt_text(kStrLibraryPlaceholder), this);
    placeholder->setObjectName(QStringLiteral("pagePlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    // The label fills its own background, so the white set in its palette shows behind the text.
    placeholder->setAutoFillBackground(true);
    QPalette palette = placeholder->palette();
    palette.setColor(QPalette::Window, Qt::white);
    placeholder->setPalette(palette);
    set_accessible(placeholder, placeholder->text());
    setCentralWidget(placeholder);
    create_status_bar();
}

MainWindow::~MainWindow() {
    // The page uses the window's timers and sink: it goes while they still exist, before the
    // members are destroyed and the base class deletes the remaining children.
    delete takeCentralWidget();
}

void MainWindow::create_status_bar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(true);
    // Every pane is held at its table width except the last, which gets stretch 1 and no maximum,
    // so only the last grows with the bar.
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("statusPane%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(kStatusPanes[i].width);
        if (i + 1 < panes_.size())
            label->setMaximumWidth(kStatusPanes[i].width);
        label->setTextFormat(Qt::PlainText);
        set_accessible(label, qt_text(kPaneNameIds[i]));
        bar->addPermanentWidget(label, i + 1 == panes_.size() ? 1 : 0);
        panes_[i] = label;
    }
    // The version pane is filled once here; its text depends on whether a debug level is set.
    set_status_text(kPaneVersion, QString::fromStdString(status_version_text(debug_level_set())));
}

// Panes out of range are ignored, so hooks may pass any int.
void MainWindow::set_status_text(int pane, const QString& text) {
    if (pane < 0 || pane >= static_cast<int>(panes_.size()))
        return;
    QLabel* label = panes_[static_cast<std::size_t>(pane)];
    label->setText(text);
    // A screen reader names a pane by its text; an empty pane by what it is for.
    const QString purpose = qt_text(kPaneNameIds[pane]);
    label->setAccessibleName(text.isEmpty() ? purpose : text);
    label->setAccessibleDescription(purpose);
}

// A pane out of range reads as an empty string.
QString MainWindow::status_text(int pane) const {
    if (pane < 0 || pane >= static_cast<int>(panes_.size()))
        return {};
    return panes_[static_cast<std::size_t>(pane)]->text();
}

// Returns false when the data path dialog is declined, before the title, user settings, page,
// device windows or menu exist; current_user is cleared before that dialog runs.
bool MainWindow::initialise() {
    CreateLog();
    begin_settings_start(settings_);
    settings_.current_user.clear();
    if (!ShowDataPathDialog(settings_, *prompter_, true, this))
        return false;
    setWindowTitle(QString::fromStdString(window_title_text(debug_level_set())));
    load_current_user(settings_);
    complete_settings_file(settings_);
    create_browser_page();
    create_device_windows();
    // post_initialise stops this timer first thing, so it fires once; exit_program also stops it
    // when the exit comes earlier.
    timers_.start_timer(kPostInitTimer, std::chrono::milliseconds(500),
                        [this](int) { post_initialise(); });
    build_menu();
    return true;
}

void MainWindow::post_initialise() {
    timers_.stop_timer(kPostInitTimer);
    if (page_hooks_.fill_activities)
        page_hooks_.fill_activities();
    set_current_kml_options(LoadKmlOptions(settings_.current_user, settings_.unit_system()));
    // With a translated language the menu built in initialise is built again and the page is asked
    // to refresh its texts.
    if (current_language().translated) {
        build_menu();
        if (page_hooks_.refresh_language)
            page_hooks_.refresh_language();
    }
    // A startup command line runs the exit sequence right after initialisation instead of showing
    // the start selection.
    if (startup_) {
        exit_program();
        return;
    }
    show_start_selection();
    setFocus();
}

// Needs the browser; an empty workout name skips the selection, and kNone keeps the current lap
// tab, whose index is otherwise the StartTab value.
void MainWindow::show_start_selection() {
    if (!browser_)
        return;
    if (!options_.select_workout.empty())
        browser_->select_file_by_name(options_.select_workout);
    if (options_.start_tab != StartTab::kNone)
        browser_->lap_tabs()->setCurrentIndex(static_cast<int>(options_.start_tab));
}

void MainWindow::build_menu() {
    QMenuBar* bar = menuBar();
    // Clearing the bar first lets build_menu run again after a language change without adding the
    // menus twice.
    bar->clear();
    bar->setObjectName(QStringLiteral("menuBar"));
    // The packet-dump switch goes to the menu model; each menu is named after its first item's
    // command, and an item with empty text becomes a separator.
    for (const MenuModel& model : build_main_menu(packet_dump_switch() != 0)) {
        QMenu* menu = bar->addMenu(QString::fromStdString(model.title));
        menu->setObjectName(QStringLiteral("menu_%1").arg(model.items.front().command));
        for (const MenuItemModel& item : model.items) {
            if (item.text.empty()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromStdString(item.text));
            action->setObjectName(QStringLiteral("command_%1").arg(item.command));
            action->setData(item.command);
            const int command = item.command;
            // The command id is captured by value, so each action calls run_command with its own
            // id.
            connect(action, &QAction::triggered, this, [this, command] { run_command(command); });
        }
    }
}

// Returns whether this window handles the command; both About commands share one handler, and
// unknown ids return false.
bool MainWindow::run_command(int command) {
    switch (command) {
        case kCmdImport:
            on_import();
            return true;
        case kCmdImportFolder:
            on_import_folder();
            return true;
        case kCmdExport:
            on_export();
            return true;
        case kCmdExit:
            on_exit();
            return true;
        case kCmdRefresh:
            on_refresh();
            return true;
        case kCmdTrainingSummary:
            on_training_summary();
            return true;
        case kCmdReceiveWatchData:
            on_receive_watch_data();
            return true;
        case kCmdOption:
            on_option();
            return true;
        case kCmdQuickGuide:
            on_quick_guide();
            return true;
        case kCmdAbout:
        case kCmdSystemAbout:
            on_about();
            return true;
        case kCmdPacket:
            on_packet();
            return true;
        case kCmdBurnInTest:
            on_burn_in_test();
            return true;
        case kCmdResetToNormalMode:
            on_reset_to_normal_mode();
            return true;
        default:
            return false;
    }
}

void MainWindow::on_import() {
    if (browser_)
        browser_->import_workouts();
}

// An empty folder means the prompt was cancelled; the import dialog runs modally, and the page is
// refreshed only when at least one file was imported.
void MainWindow::on_import_folder() {
    const std::string folder = prompter_->pick_folder(GetText(kStrImportFolderTitle), {});
    if (folder.empty())
        return;
    FolderImportDialog dialog(find_workout_files(folder), current_unit_system().time_zone_offset,
                              this);
    dialog.exec();
    if (dialog.counts().imported > 0 && page_hooks_.refresh)
        page_hooks_.refresh();
}

void MainWindow::on_export() {
    if (browser_)
        browser_->export_workout();
}

void MainWindow::on_exit() {
    exit_program();
}

void MainWindow::on_refresh() {
    if (page_hooks_.refresh)
        page_hooks_.refresh();
}

// The summary window is created once, parented to the main window, and kept. A chosen workout
// selects its file in the browser, and each tree rebuild refreshes the summary while it is
// visible; every call refreshes its language and content before bringing it forward.
void MainWindow::on_training_summary() {
    if (!training_summary_) {
        training_summary_ = new TrainingSummaryWindow(this);
        training_summary_->set_cache_folder(default_summary_cache_folder());
        connect(training_summary_, &TrainingSummaryWindow::workout_chosen, this,
                [this](const QString& file_name, const QString&) {
                    if (browser_)
                        browser_->select_file_by_name(file_name.toStdString());
                });
        if (browser_) {
            connect(browser_, &WorkoutBrowser::tree_rebuilt, training_summary_, [this] {
                if (training_summary_->isVisible())
                    training_summary_->refresh();
            });
        }
    }
    training_summary_->refresh_language();
    training_summary_->refresh();
    training_summary_->show();
    training_summary_->raise();
    training_summary_->activateWindow();
}

// KML options are loaded before the dialog runs; a cancelled dialog changes nothing. Accepted
// settings are saved at once, and a language change reloads the user and refreshes the texts of
// the menu, the page, the device windows and the summary window.
void MainWindow::on_option() {
    set_current_kml_options(LoadKmlOptions(settings_.current_user, settings_.unit_system()));
    OptionsDialog dialog(settings_, *prompter_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    settings_ = dialog.settings();
    SaveSettings(settings_, nullptr);
    const OptionsOutcome& outcome = dialog.outcome();
    if (outcome.language_changed) {
        load_current_user(settings_);
        build_menu();
        if (page_hooks_.refresh_language)
            page_hooks_.refresh_language();
        if (devices_)
            devices_->apply_language();
        if (training_summary_)
            training_summary_->refresh_language();
    }
    // The tree is rebuilt only when what it shows changed; otherwise the user keeps the
    // selected workout, loaded again under the new settings.
    std::function<void()> update = page_hooks_.refresh;
    // A moved data path uses library_moved. A change that touched neither the path nor the
    // language uses reload_selection. A language change alone, or a missing hook, falls back to
    // refresh, and nothing runs when refresh is empty too.
    if (outcome.data_path_changed && page_hooks_.library_moved)
        update = page_hooks_.library_moved;
    else if (!outcome.data_path_changed && !outcome.language_changed &&
             page_hooks_.reload_selection)
        update = page_hooks_.reload_selection;
    if (update)
        update();
}

// The guide is looked for in the program folder's HtmlHelp folder and opened as a file URL; a
// missing file or a launcher that fails to open it gives an information message.
void MainWindow::on_quick_guide() {
    const std::string path = program_folder() + "/HtmlHelp/" + quick_guide_file_name();
    const QString local = QString::fromStdString(path);
    if (!QFileInfo::exists(local) ||
        !launcher_->open_url(QUrl::fromLocalFile(local).toString().toStdString())) {
        MessagePrompt prompt;
        prompt.caption = GetText(kStrMessage);
        prompt.text = GetText(kStrQuickGuideMissing);
        prompt.icon = PromptIcon::Information;
        prompter_->message(prompt);
    }
}

void MainWindow::on_about() {
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::show_message(int text_id, int icon) {
    MessagePrompt prompt;
    prompt.caption = GetText(kStrMessage);
    prompt.text = GetText(text_id);
    prompt.icon = static_cast<PromptIcon>(icon);
    prompter_->message(prompt);
}

// The hooks are replaced and page_ is set even when page is null; then the current central widget
// stays in place.
void MainWindow::set_page(QWidget* page, PageHooks hooks) {
    page_hooks_ = std::move(hooks);
    page_ = page;
    if (page) {
        // The page before it (the placeholder, or an earlier page) goes now, while the timers
        // and the sink it may use still exist.
        delete takeCentralWidget();
        setCentralWidget(page);
    }
}

// Kept for exit_program, which passes them to the exit sequence together with the page's layout
// hook.
void MainWindow::set_transfer_exit_steps(std::function<void()> release,
                                         std::function<void()> destroy) {
    exit_steps_.release_transfer = std::move(release);
    exit_steps_.destroy_transfer = std::move(destroy);
}

// Right and bottom are left plus width and top plus height, e.g. a frame at x 10 with width 800
// gives right 810. A maximized window records its normal geometry in the placement record, and
// without a screen the screen fields keep their defaults.
WindowGeometry MainWindow::geometry_for_save() const {
    WindowGeometry geometry;
    if (const QScreen* screen = this->screen()) {
        geometry.screen_width = static_cast<uint32_t>(screen->geometry().width());
        geometry.screen_height = static_cast<uint32_t>(screen->geometry().height());
        geometry.dots_per_inch = static_cast<uint32_t>(screen->logicalDotsPerInchX());
    }
    const QRect frame = frameGeometry();
    geometry.left = frame.left();
    geometry.top = frame.top();
    geometry.right = frame.left() + frame.width();
    geometry.bottom = frame.top() + frame.height();
    const QRect normal = isMaximized() ? normalGeometry() : frame;
    geometry.placement = window_placement_record(
        isMaximized(), {normal.left(), normal.top(), normal.left() + normal.width(),
                        normal.top() + normal.height()});
    return geometry;
}

// Runs once: a later Exit, close or end_session returns at once. The geometry is taken before
// hide() and added, with the page's store_layout hook, to the copy of the exit steps.
void MainWindow::exit_program() {
    if (exited_)
        return;
    exited_ = true;
    timers_.stop_timer(kPostInitTimer);
    ExitSteps steps = exit_steps_;
    steps.store_page_layout = page_hooks_.store_layout;
    const WindowGeometry geometry = geometry_for_save();
    run_exit_sequence(settings_, &geometry, steps);
    hide();
    emit exit_finished();
    // Only with quit_on_exit set does the application's event loop end.
    if (options_.quit_on_exit)
        QCoreApplication::exit(0);
}

void MainWindow::end_session() {
    DebugPrint("Shuddown ...");
    exit_program();
}

// The event is accepted even when the exit sequence has already run, so the window still closes.
void MainWindow::closeEvent(QCloseEvent* event) {
    exit_program();
    event->accept();
}

// Activation changes are written to the debug output under mask 0x100; every event still goes on
// to the base class.
void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        DebugPrintMasked(format_text("%s : (wparam=0x%X)",
                                     active ? "Activate Wnd" : "Deactivate Wnd", active ? 1u : 0u),
                         0x100);
        DebugPrintMasked(format_text("minimize = %d", isMinimized() ? 1 : 0), 0x100);
    }
    QMainWindow::changeEvent(event);
}

}  // namespace kestrun
