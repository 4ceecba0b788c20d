// What the user starts from the page: the context menu and its commands, the activity buttons,
// the Remark, import and export.
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include "browser/activity_dialogs.h"
#include "browser/workout_browser.h"

#include "chart/ui/track_map_view.h"
#include "export/lap_export.h"
#include "export/workout_export.h"
#include "platform/background_job.h"
#include "platform/text_format.h"
#include "platform/timer_host.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "settings/settings_keys.h"
#include "ui/prompter.h"
#include "ui/qt/job_progress_dialog.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"
#include "workout/activities.h"
#include "workout/calendar_marks.h"
#include "workout/import.h"
#include "workout/library.h"
#include "workout/workout_name.h"

namespace kestrun {
namespace {

// The text after the last '/'; with no '/' find_last_of gives npos, npos + 1 wraps to 0 and the
// whole text is kept, e.g. "a/b.tkl" gives "b.tkl" and "b.tkl" stays "b.tkl".
std::string bare_name(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// The command id rides in the action's data, read back by on_context_menu after the menu closes.
QAction* add_command(QMenu& menu, int text_id, int command) {
    QAction* action = menu.addAction(qt_text(text_id));
    action->setData(command);
    return action;
}

}  // namespace

// Without a prompter nothing is shown; `exclamation` picks the warning icon, otherwise no icon.
void WorkoutBrowser::show_message(const std::string& text, bool exclamation) {
    if (!services_.prompter)
        return;
    MessagePrompt prompt;
    prompt.caption = GetText(kStrMessage);
    prompt.text = text;
    prompt.icon = exclamation ? PromptIcon::Warning : PromptIcon::None;
    services_.prompter->message(prompt);
}

// Only an item under the pointer opens a menu; a click on empty space does nothing.
void WorkoutBrowser::on_context_menu(const QPoint& position) {
    QTreeWidgetItem* item = tree_->itemAt(position);
    if (!item)
        return;
    if (item != selected_item()) {
        tree_->setCurrentItem(item);
        // The workout under the click is loaded before the menu opens, so Export acts on it.
        services_.timers->stop_timer(kSelectionTimer);
        // The pending delayed load is stopped and then run at once, so it does not run a second
        // time after the menu.
        on_selection_timer();
    }
    std::string path;
    bool is_file = false;
    if (!item_path(item, path, is_file))
        return;

    QMenu menu(this);
    // A folder entry offers only deletion; a file offers Export, Move and Delete, and only when it
    // is a lap file or a session summary: any other file type opens no menu.
    if (!is_file) {
        add_command(menu, kStrDeleteWorkoutFile, kMenuDeleteWorkoutFile);
    } else {
        const int type = workout_file_type(bare_name(path));
        if (type != kFileTypeTkl && type != kFileTypeSs)
            return;
        // Stored for move_context_workout, which acts on this path rather than on whatever is
        // selected when the command runs.
        context_menu_path_ = path;
        add_command(menu, kStrExport, kMenuExport);
        menu.addSeparator();
        add_command(menu, kStrMoveToActivity, kMenuMoveToActivity);
        menu.addSeparator();
        add_command(menu, kStrDeleteWorkoutFile, kMenuDeleteWorkoutFile);
    }
    const QPoint global = tree_->viewport()->mapToGlobal(position);
    int command = 0;
    // A run_menu service replaces the popup when set; a menu closed without a choice gives 0,
    // which run_command ignores.
    if (services_.run_menu) {
        command = services_.run_menu(menu, global);
    } else if (QAction* chosen = menu.exec(global)) {
        command = chosen->data().toInt();
    }
    run_command(command);
}

// Any id but the three context-menu commands, 0 included, does nothing.
void WorkoutBrowser::run_command(int command) {
    switch (command) {
        case kMenuDeleteWorkoutFile:
            delete_selected_entry();
            break;
        case kMenuMoveToActivity:
            move_context_workout();
            break;
        case kMenuExport:
            export_workout();
            break;
        default:
            break;
    }
}

// Acts on the selected item, which on_context_menu has just made the clicked one.
void WorkoutBrowser::delete_selected_entry() {
    QTreeWidgetItem* item = selected_item();
    std::string path;
    bool is_file = false;
    if (!item || !item_path(item, path, is_file) || !services_.prompter || !services_.trash)
        return;
    MessagePrompt question;
    question.caption = GetText(kStrMessage);
    question.text = delete_workout_question();
    question.icon = PromptIcon::Warning;
    // OK is the default button, and any answer but OK leaves the entry alone.
    question.buttons = kPromptOk | kPromptCancel;
    question.default_button = kPromptOk;
    if (services_.prompter->message(question) != kPromptOk)
        return;
    // The node is looked up again: the question ran an event loop.
    const LibraryNode* node = find_node_by_item(library_index(), item);
    if (!node)
        return;
    if (!delete_workout_entry(*node, *services_.trash)) {
        // The file is still there, so its item stays.
        show_message(format_text(GetText(kStrNotMovedToTrash).c_str(), path.c_str()), true);
        return;
    }
    // Deleting a folder entry changes the tree's shape, so the whole tree is rebuilt; a deleted
    // file only loses its own item.
    if (!is_file) {
        build_tree();
        return;
    }
    // The tree selects a neighbour in the item's place; it loads through the selection timer.
    if (item == loaded_item_)
        loaded_item_ = nullptr;
    delete item;
    tree_->viewport()->update();
    // The day marks are computed again from the tree without the deleted file.
    compute_day_marks();
}

// Needs the dialogs and a path stored by the context menu; with no stored path nothing happens.
void WorkoutBrowser::move_context_workout() {
    if (!services_.dialogs || context_menu_path_.empty())
        return;
    const std::vector<std::string> destinations = move_destinations();
    // With no other activity to move to, the user is told so and no choice dialog opens.
    if (destinations.empty()) {
        show_message(GetText(kStrNoOtherActivity), false);
        return;
    }
    const int chosen = services_.dialogs->choose(GetText(kStrMove), destinations);
    if (chosen < 0)
        return;
    LibraryResult result =
        move_workout(context_menu_path_, destinations[static_cast<std::size_t>(chosen)]);
    // The tree is rebuilt only when the move was done; a message, if there is one, is shown
    // whatever the outcome.
    if (result.outcome == LibraryOutcome::kDone)
        build_tree();
    if (!result.message.empty())
        show_message(result.message.text, result.message.exclamation_icon);
}

// A negative index (no current item) is ignored.
void WorkoutBrowser::on_activity_chosen(int index) {
    if (index < 0)
        return;
    select_activity(activity_box_->itemText(index).toStdString());
    // The name stored is the one the library state holds after select_activity, not the box text
    // itself.
    write_last_activity(library_state().paths().current_activity);
    build_tree();
    release_tracks_later();
}

void WorkoutBrowser::add_activity_clicked() {
    if (!services_.dialogs)
        return;
    std::string added;
    // The callback runs once per OK press; `added` is set only on kDone, so the box gains an item
    // only for a created activity, while kFailed closes the dialog without adding one.
    services_.dialogs->ask_name(GetText(kStrAddActivity), {}, [&](const std::string& name) {
        LibraryResult result = add_activity(name);
        switch (result.outcome) {
            case LibraryOutcome::kNothing:
                return false;  // an empty name: the dialog stays
            case LibraryOutcome::kRefused:
                show_message(result.message.text, result.message.exclamation_icon);
                return false;
            case LibraryOutcome::kDone:
                added = name;
                return true;
            case LibraryOutcome::kFailed:
                return true;
        }
        return true;
    });
    if (!added.empty())
        activity_box_->addItem(QString::fromStdString(added));
}

void WorkoutBrowser::delete_activity_clicked() {
    const int index = activity_box_->currentIndex();
    if (index <= 0 || !services_.prompter || !services_.trash)
        return;  // "Default" is not a folder
    const std::string name = activity_box_->itemText(index).toStdString();
    MessagePrompt question;
    question.caption = GetText(kStrMessage);
    question.text = delete_activity_question(name);
    question.icon = PromptIcon::Warning;
    // Yes/No with No as the default, so pressing Enter keeps the activity.
    question.buttons = kPromptYes | kPromptNo;
    question.default_button = kPromptNo;
    if (services_.prompter->message(question) != kPromptYes)
        return;
    delete_activity(name, *services_.trash);
    // The stored last activity is cleared, then the box is refilled and the tree rebuilt for the
    // activity that results.
    write_last_activity({});
    fill_activity_box();
    build_tree();
    release_tracks_later();
}

void WorkoutBrowser::rename_activity_clicked() {
    const int index = activity_box_->currentIndex();
    if (index <= 0 || !services_.dialogs)
        return;
    const std::string old_name = activity_box_->itemText(index).toStdString();
    std::string renamed;
    services_.dialogs->ask_name(
        GetText(kStrRenameActivityTitle), old_name, [&](const std::string& name) {
            // A refused name shows its message and keeps the dialog open; any other outcome closes
            // it, and only kDone records the new name.
            LibraryResult result = rename_activity(old_name, name);
            if (result.outcome == LibraryOutcome::kRefused) {
                show_message(result.message.text, result.message.exclamation_icon);
                return false;
            }
            if (result.outcome == LibraryOutcome::kDone)
                renamed = name;
            return true;
        });
    if (renamed.empty())
        return;
    // The item is renamed in place and reselected, the new name stored as the last activity, and
    // the library scanned again before the tree is rebuilt.
    activity_box_->setItemText(index, QString::fromStdString(renamed));
    activity_box_->setCurrentIndex(index);
    write_last_activity(renamed);
    scan_library();
    build_tree();
}

// Leaving the Remark field saves it; the event still passes on to the base class's filter.
bool WorkoutBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == remark_ && event->type() == QEvent::FocusOut)
        save_remark();
    return QWidget::eventFilter(watched, event);
}

void WorkoutBrowser::save_remark() {
    const std::string text = remark_->text().toStdString();
    // Nothing is written when the text equals the loaded name, when nothing is loaded or when
    // there is no loaded item.
    if (text == loaded_name_ || !has_loaded_ || !loaded_item_)
        return;
    // A tree rebuilt since the load no longer holds the loaded item: nothing is written.
    if (!find_node_by_item(library_index(), loaded_item_))
        return;
    // Only the name changes: every record, the path and the file's other bytes stay.
    if (change_workout_name(loaded_path_, text) == 0) {
        // Status pane 0 reports the save.
        set_status(0, GetText(kStrFileSaved));
        return;
    }
    // The field keeps the text, so the user can try again.
    show_message(GetText(kStrRemarkNotSaved), true);
}

// Rescans the library and rebuilds the tree: View > Refresh and the end of the Options dialog
// arrive here.
void WorkoutBrowser::refresh_library() {
    scan_library();
    build_tree();
    // The Options dialog may have changed the map's tile settings.
    if (map_)
        map_->reload_settings();
}

// After a download the library is reloaded and, when a file was written, that file is selected by
// its bare name.
void WorkoutBrowser::refresh_after_download(const std::string& last_written_path) {
    refresh_library();
    if (!last_written_path.empty())
        select_file_by_name(bare_name(last_written_path));
}

void WorkoutBrowser::import_workouts() {
    if (!services_.prompter)
        return;
    FilePrompt prompt;
    prompt.caption = GetText(kStrMenuImport);
    // Every kind the import takes first, so a user need not switch filters to find a GPX file.
    prompt.filters = {GetText(kStrWorkoutFiles) + " (*.tkl *.ss *.gpx *.tcx *.fit)",
                      GetText(kStrLapFile) + " (*.tkl)",
                      GetText(kStrSessionSummaryFile) + " (*.ss)",
                      GetText(kStrGpxFile) + " (*.gpx)",
                      GetText(kStrTcxFile) + " (*.tcx)",
                      GetText(kStrFitFiles) + " (*.fit)"};
    prompt.default_suffix = "tkl";
    const std::vector<std::string> paths = services_.prompter->open_files(prompt);
    if (paths.empty())
        return;
    // The time zone offset is read once here, before the job's thread starts.
    const int32_t offset = switches().time_zone_offset;
    // The texts are made here: the job's thread reads no language table.
    std::vector<std::string> labels;
    for (const std::string& path : paths)
        labels.push_back(format_text(GetText(kStrImportingFile).c_str(), bare_name(path).c_str()));
    // Filled on the job's thread, read here once the job has finished.
    std::vector<ImportResult> results;
    BackgroundJob job([&](JobControl& control) {
        // Cancel is checked before each file, and the import gets its own cancel test, so a cancel
        // stops inside a file as well as between files; `results` then holds only the files
        // reached.
        for (std::size_t i = 0; i < paths.size() && !control.cancelled(); ++i) {
            // Progress is i of n with the label made earlier, e.g. the second of three files
            // reports {1, 3, label}.
            control.report({i, paths.size(), labels[i]});
            results.push_back(
                import_workout_file(paths[i], offset, [&control] { return control.cancelled(); }));
        }
        return 0;
    });
    bool cancelled = false;
    run_job(job, GetText(kStrMenuImport), cancelled);

    // The library index belongs to the window thread: it is rescanned here, once.
    std::string last_imported;
    // Each result's message is shown in order; last_imported ends as the last file actually
    // imported, which is selected after a single rescan.
    for (const ImportResult& result : results) {
        if (!result.message.empty())
            show_message(result.message.text, result.message.exclamation_icon);
        if (result.outcome == LibraryOutcome::kDone)
            last_imported = result.file_name;
    }
    if (!last_imported.empty()) {
        scan_library();
        build_tree();
        select_file_by_name(last_imported);
    }
    // A cancel is reported in status pane 0 after any messages and the rescan.
    if (cancelled)
        set_status(0, GetText(kStrImportCancelled));
}

// A run_job service replaces the progress dialog when set; otherwise JobProgressDialog runs the
// job and reports whether Cancel was pressed.
int WorkoutBrowser::run_job(BackgroundJob& job, const std::string& title, bool& cancelled) {
    // Reset first, so a run_job service that never sets it reports no cancel.
    cancelled = false;
    if (services_.run_job)
        return services_.run_job(job, title, cancelled);
    JobProgressDialog dialog(this, QString::fromStdString(title));
    const int result = dialog.run(job);
    cancelled = dialog.cancel_pressed();
    return result;
}

void WorkoutBrowser::export_workout() {
    QTreeWidgetItem* item = selected_item();
    std::string path;
    bool is_file = false;
    // Export acts only on a selected file item, and only on a lap file or a session summary.
    if (!item || !item_path(item, path, is_file) || !is_file || !services_.prompter)
        return;
    const int type = workout_file_type(bare_name(path));
    if (type != kFileTypeTkl && type != kFileTypeSs)
        return;
    FilePrompt prompt;
    prompt.caption = GetText(kStrMenuExport);
    // The save prompt proposes a name made from the workout's path.
    prompt.file_name = export_proposed_name(path);
    if (type == kFileTypeSs) {
        // A session summary has laps and no track: its lap table, or its laps as TCX.
        prompt.filters = {GetText(kStrCommaSeparatedValuesFile) + " (*.csv)",
                          GetText(kStrTcxFile) + " (*.tcx)"};
        prompt.default_suffix = "csv";
    } else {
        prompt.filters = {GetText(kStrLapFile) + " (*.tkl)",
                          GetText(kStrCommaSeparatedValuesFile) + " (*.csv)",
                          GetText(kStrGpxFile) + " (*.gpx)", GetText(kStrTcxFile) + " (*.tcx)"};
        prompt.default_suffix = "tkl";
    }
    const std::string chosen = services_.prompter->save_file(prompt);
    if (chosen.empty())
        return;
    // The track filter settings and the activity are copied from the current switches and library
    // state before the job starts.
    const BrowserSwitches active = switches();
    WorkoutExportOptions options;
    options.filters = TrackFilterSettings{active.skip_not_fixed, active.time_zone_offset};
    options.activity = library_state().paths().current_activity;
    // A large track takes seconds to write; the window keeps answering meanwhile. The writers
    // replace the target only when complete, so a cancel never leaves half a file.
    constexpr int kNotStarted = 1;
    const std::string label =
        format_text(GetText(kStrExportingFile).c_str(), bare_name(chosen).c_str());
    BackgroundJob job([&](JobControl& control) {
        control.report({0, 0, label});
        if (control.cancelled())
            return kNotStarted;
        return kestrun::export_workout(path, chosen, options);
    });
    bool cancelled = false;
    const int result = run_job(job, GetText(kStrMenuExport), cancelled);
    // Status pane 0 reports the outcome: the cancel text for kNotStarted, otherwise the text
    // export_result_text_id gives for the result.
    set_status(
        0, GetText(result == kNotStarted ? kStrExportCancelled : export_result_text_id(result)));
}

}  // namespace kestrun
