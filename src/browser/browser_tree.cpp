// The tree, the calendar and the loading of the selected workout.
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QThreadPool>
#include <QTreeWidget>
#include <memory>

#include "browser/browser_tree_item.h"
#include "browser/tree_images.h"
#include "browser/workout_browser.h"
#include "browser/workout_search_field.h"
#include "browser/zone_bars.h"
#include "chart/ui/chart_view.h"
#include "export/google_earth_export.h"
#include "platform/text_format.h"
#include "platform/timer_host.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "ui/prompter.h"
#include "ui/qt/thread_handover.h"
#include "ui/string_ids.h"
#include "workout/activities.h"
#include "workout/calendar_marks.h"
#include "workout/library.h"
#include "workout/statistics.h"
#include "workout/summary_cache.h"
#include "workout/track_log_file.h"
#include "workout/workout_search.h"

namespace kestrun {
namespace {

// What the page's loads hand between the window and the pool's threads is ordered through this.
const char kLoadHandover = 0;

// LibraryNode::tree_item holds an untyped handle; this turns it back into the item that new_item
// stored there.
QTreeWidgetItem* as_item(void* handle) {
    return static_cast<QTreeWidgetItem*>(handle);
}

// Makes the view item for one library node and records it in node.tree_item, which
// select_file_by_name, on_day_picked and apply_search use to reach the item from the index. A
// folder shows its name as it is; a file shows workout_display_text of its name.
QTreeWidgetItem* new_item(LibraryNode& node, const QIcon icons[4]) {
    // The icon array holds tree images 0, 2, 4 and 6, so the image index is halved to pick its
    // slot: image 4 maps to icons[2].
    const QIcon* icon = &icons[tree_image_for(node.is_folder, node.file_type) / 2];
    QTreeWidgetItem* item = new BrowserTreeItem(
        QString::fromStdString(node.is_folder ? node.name : workout_display_text(node.name)), icon);
    node.tree_item = item;
    return item;
}

// With no slash, find_last_of gives npos, npos + 1 wraps to 0, and the whole text comes back, so
// "run.tkl" stays "run.tkl".
std::string bare_name(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

void set_cell(QTableWidget* list, int row, int column, const std::string& text) {
    auto* cell = new QTableWidgetItem(QString::fromStdString(text));
    // The flags leave out Qt::ItemIsEditable, so a cell can be selected and copied but not edited.
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    list->setItem(row, column, cell);
}

// Columns sized from their header and contents; the last one takes the rest.
void size_columns(QTableWidget* list) {
    // Stretch is turned off first so resizeColumnsToContents sizes the last column by its contents
    // too, then turned on again so that column fills the remaining width.
    list->horizontalHeader()->setStretchLastSection(false);
    list->resizeColumnsToContents();
    list->horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

// Rebuilds the whole tree from the library index: years at the top, their entries below them, and
// a folder entry's files one level deeper. Each level's items are gathered in a list and added in
// one call. Afterwards the calendar marks are redone, the cached search names are dropped and any
// search text is applied again to the new items.
void WorkoutBrowser::build_tree() {
    // Built once and shared by every item, since BrowserTreeItem keeps only a pointer to its icon.
    static const QIcon icons[4] = {tree_icon(0), tree_icon(2), tree_icon(4), tree_icon(6)};
    // The loaded item goes with the old tree; a new item may even take its address.
    loaded_item_ = nullptr;
    // Clearing deletes the old items, so the tree_item handles stored from them point nowhere
    // until new_item overwrites them below.
    tree_->clear();
    LibraryIndex& index = library_index();
    QList<QTreeWidgetItem*> years;
    years.reserve(static_cast<qsizetype>(index.years.size()));
    for (LibraryNode& year : index.years) {
        QTreeWidgetItem* year_item = new_item(year, icons);
        QList<QTreeWidgetItem*> entries;
        for (LibraryNode& entry : year.children) {
            QTreeWidgetItem* entry_item = new_item(entry, icons);
            if (entry.is_folder) {
                QList<QTreeWidgetItem*> files;
                files.reserve(static_cast<qsizetype>(entry.children.size()));
                for (LibraryNode& file : entry.children)
                    files.append(new_item(file, icons));
                entry_item->addChildren(files);
            }
            entries.append(entry_item);
        }
        year_item->addChildren(entries);
        years.append(year_item);
    }
    tree_->addTopLevelItems(years);
    compute_day_marks();
    // apply_search reads the names lazily, so dropping them makes the next search read them again
    // for the rebuilt library.
    search_names_.reset();
    if (!search_field_->text().isEmpty())
        apply_search(search_field_->text());
    emit tree_rebuilt();
}

void WorkoutBrowser::fill_activity_box() {
    activity_box_->clear();
    for (const std::string& entry : activity_box_entries())
        activity_box_->addItem(QString::fromStdString(entry));
    // The current activity entry's position is used as the box index, so it must match the order
    // of activity_box_entries.
    activity_box_->setCurrentIndex(static_cast<int>(current_activity_entry()));
}

// Looks up the node of item and gives its full path under the workout folder. It returns false
// when the item has no node or the path comes out empty; is_file tells a file from a folder.
bool WorkoutBrowser::item_path(QTreeWidgetItem* item, std::string& path, bool& is_file) const {
    LibraryIndex& index = library_index();
    const LibraryNode* node = find_node_by_item(index, item);
    if (!node)
        return false;
    path = node_path(index, *node, library_state().workout_folder());
    is_file = !node->is_folder;
    return !path.empty();
}

void WorkoutBrowser::select_file_by_name(const std::string& name) {
    LibraryNode* node = find_file_by_name(library_index(), name);
    // No file of that name, or a file without a tree item yet, leaves the selection as it is;
    // otherwise the new current item starts a load through on_selection_changed.
    if (node && node->tree_item)
        tree_->setCurrentItem(as_item(node->tree_item));
}

QTreeWidgetItem* WorkoutBrowser::selected_item() const {
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    // With several items selected, only the first one counts.
    return selected.isEmpty() ? nullptr : selected.front();
}

void WorkoutBrowser::on_selection_changed() {
    // A quick series of changes loads only the item where it ends.
    services_.timers->start_timer(kSelectionTimer, std::chrono::milliseconds(20), [this](int id) {
        services_.timers->stop_timer(id);
        on_selection_timer();
    });
}

void WorkoutBrowser::on_selection_timer() {
    const LibraryNode* node = find_node_by_item(library_index(), selected_item());
    CalendarDay day;
    // Only a file whose name yields a date moves the calendar; a folder, or a name without a date,
    // keeps the calendar's current day.
    if (node && !node->is_folder && workout_file_date(node->name, day))
        calendar_->setSelectedDate(QDate(day.year, day.month, day.day));
    load_selected_workout();
}

void WorkoutBrowser::on_day_picked(const QDate& date) {
    // A picked day with no file in the library leaves the tree as it is.
    LibraryNode* node =
        find_file_by_day(library_index(), CalendarDay{date.year(), date.month(), date.day()});
    if (node && node->tree_item)
        tree_->setCurrentItem(as_item(node->tree_item));
}

void WorkoutBrowser::compute_day_marks() {
    const int year = calendar_->yearShown();
    const int month = calendar_->monthShown();
    // A null QDate clears the format of every date, so no bold day is left over from an earlier
    // month or library.
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QStringList shown_days;
    for (const CalendarDay& day : calendar_marked_days(
             library_index(), year, month, static_cast<int>(calendar_->firstDayOfWeek()))) {
        calendar_->setDateTextFormat(QDate(day.year, day.month, day.day), bold);
        // Days of neighbouring months that are visible in the grid are made bold too, but only the
        // shown month's days are listed for screen readers.
        if (day.year == year && day.month == month)
            shown_days << QString::number(day.day);
    }
    // Screen readers get the bold days of the shown month as the calendar's description.
    const std::string days = shown_days.join(QStringLiteral(", ")).toStdString();
    calendar_->setAccessibleDescription(
        QString::fromStdString(format_text(GetText(kStrDaysWithWorkouts).c_str(), days.c_str())));
}

void WorkoutBrowser::size_list_columns() {
    size_columns(summary_list_);
    size_columns(lap_list_);
}

// Empties both lists, the chart and the map, so the page shows no workout.
void WorkoutBrowser::clear_lists() {
    summary_list_->setRowCount(0);
    lap_list_->setRowCount(0);
    size_list_columns();
    chart_->clear();
    show_on_map(nullptr);
}

void WorkoutBrowser::fill_summary(const Workout* workout) {
    const std::array<std::string, 4> labels = lap_summary_labels();
    const LapSummary summary = lap_summary(workout);
    // The summary always has four rows, label in column 0 and value in column 1, even when workout
    // is null.
    summary_list_->setRowCount(4);
    for (int row = 0; row < 4; ++row) {
        set_cell(summary_list_, row, 0, labels[static_cast<std::size_t>(row)]);
        set_cell(summary_list_, row, 1, summary.values[static_cast<std::size_t>(row)]);
    }
    size_columns(summary_list_);
}

void WorkoutBrowser::fill_lists(const Workout* workout, std::optional<PreparedTrackChart> chart) {
    fill_summary(workout);
    // Updates stay off while the rows are filled, so the list repaints once at the end instead of
    // once per cell.
    lap_list_->setUpdatesEnabled(false);
    lap_list_->setRowCount(0);
    if (workout) {
        const std::vector<LapRow> rows = lap_rows(*workout);
        lap_list_->setRowCount(static_cast<int>(rows.size()));
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            const LapRow& lap = rows[static_cast<std::size_t>(row)];
            set_cell(lap_list_, row, 0, lap.number);
            set_cell(lap_list_, row, 1, lap.lap_time);
            set_cell(lap_list_, row, 2, lap.split_time);
        }
    }
    size_columns(lap_list_);
    lap_list_->setUpdatesEnabled(true);
    // The chart and the zone bars point into loaded_, which therefore must stay unchanged while
    // they show it; a null workout hands them null.
    chart_->set_workout(workout, workout ? &loaded_.tracks.display : nullptr, std::move(chart));
    show_on_map(workout);
    zone_bars_->set_track(workout ? &loaded_.raw : nullptr);
    // The zones tab is shown only when the track has heart-rate data.
    lap_tabs_->setTabVisible(lap_tabs_->indexOf(zone_bars_), zone_bars_->has_heart_rate());
}

void WorkoutBrowser::apply_search(const QString& text) {
    const std::string part = text.toStdString();
    // Workout names are read from disk on the first non-empty search and kept until build_tree
    // drops them; an empty search reads nothing.
    if (!search_names_ && !part.empty()) {
        search_names_ = std::make_unique<WorkoutNames>(read_workout_names(
            library_state().workout_folder(), current_unit_system().time_zone_offset,
            default_summary_cache_folder()));
    }
    // The calendar keeps the marks of the whole activity: only tree items are hidden.
    static const WorkoutNames kNoNames;
    visit_search_matches(library_index(), search_names_ ? *search_names_ : kNoNames, part,
                         [](const LibraryNode& node, bool shown) {
                             if (node.tree_item)
                                 as_item(node.tree_item)->setHidden(!shown);
                         });
    // Expanding everything brings matches inside collapsed years and folders into view.
    if (!part.empty())
        tree_->expandAll();
}

void WorkoutBrowser::show_unreadable(const std::string& path) {
    // The lists of the workout before must not stand under a file that could not be read.
    clear_lists();
    loaded_ = LoadedWorkout{};
    has_loaded_ = false;
    loaded_name_.clear();
    // Status pane 0 names only the file's bare name, not its full path.
    set_status(0, format_text(GetText(kStrWorkoutFileUnreadable).c_str(), bare_name(path).c_str()));
}

// What a load hands from the thread that read the file to the page.
struct WorkoutBrowser::LoadOutcome {
    // This stays kLoadFailed when the work returns early for a passed-over load; done then skips
    // finish_load anyway, because the generation no longer matches.
    int result = kLoadFailed;
    LoadedWorkout loaded;
    UserMessage message;
    std::optional<PreparedTrackChart> chart;
};

// Resolves the selected item to a file path; only track log and SS files go on to load. The work
// step reads the file, and the done step shows it, either here in turn or on a pool thread with
// done queued back to the window.
void WorkoutBrowser::load_selected_workout() {
    // A load still running for an earlier selection is not shown when it ends.
    const uint64_t generation = ++load_generation_;
    // load_generation_ is checked by done on the window's thread, while current_load_ is shared
    // with queued tasks so that a task can skip itself.
    current_load_->store(generation);
    remark_->clear();
    QTreeWidgetItem* item = selected_item();
    if (!item) {
        clear_lists();
        return;
    }
    loaded_item_ = item;
    std::string path;
    bool is_file = false;
    if (!item_path(item, path, is_file) || !is_file) {
        clear_lists();
        return;
    }
    loaded_path_ = path;
    loaded_ = LoadedWorkout{};
    has_loaded_ = false;
    loaded_name_.clear();
    const int type = workout_file_type(bare_name(path));
    // Any other file type clears the lists and shows only a status text.
    if (type != kFileTypeTkl && type != kFileTypeSs) {
        clear_lists();
        set_status(0, GetText(kStrWorkoutKindNotShown));
        return;
    }

    // Switches are taken once, so reading filters and finish_load use the same values.
    const BrowserSwitches active = switches();
    const TrackFilterSettings filter{active.skip_not_fixed, active.time_zone_offset};
    auto outcome = std::make_shared<LoadOutcome>();
    // With the chart in front, its data is made on the loading thread too, right after the load,
    // so that the window only paints it.
    std::optional<PreparedTrackChart> chart;
    if (lap_tabs_->currentWidget() == chart_)
        chart = PreparedTrackChart{chart_->options(), current_unit_system(), {}};
    // The work captures only copies and shared pointers, not this, so it stays valid if the page
    // goes away while it runs.
    auto work = [outcome, path, filter, chart, generation, current = current_load_,
                 reading = services_.reading] {
        // Arrowing through large workouts queues loads; those passed over are never read.
        if (current->load() != generation)
            return;
        if (reading)
            reading(path);
        outcome->result = load_workout_file(path, filter, outcome->loaded, &outcome->message);
        const TrackLog& display = outcome->loaded.tracks.display;
        // Chart data is prepared only after a successful load with a non-empty display track.
        if (chart && outcome->result == kLoadOk && !display.empty()) {
            outcome->chart = chart;
            outcome->chart->data =
                track_chart_data(display, &outcome->loaded.workout, chart->units, chart->options);
        }
    };
    auto done = [this, outcome, path, active, generation] {
        // Selecting A and then B makes A's done do nothing: by then load_generation_ has moved
        // past A's generation.
        if (generation == load_generation_)
            finish_load(path, *outcome, active);
    };
    // Without background loading, the file is read and shown before this returns.
    if (!services_.load_in_background) {
        work();
        done();
        return;
    }
    // A large track is read and prepared away from the window, which keeps answering.
    QPointer<WorkoutBrowser> self(this);
    QThreadPool* pool = services_.load_pool ? services_.load_pool : QThreadPool::globalInstance();
    // The token is not a capture: the task must acquire before it reads its captures. It is
    // released once the task is built.
    std::function<void()> task = [work, done, self] {
        handover_acquire(&kLoadHandover);
        work();
        handover_release(&kLoadHandover);
        // The done step is queued to the application object's thread, and it acquires the token
        // again before it reads outcome.
        QMetaObject::invokeMethod(
            qApp,
            [done, self] {
                handover_acquire(&kLoadHandover);
                if (self)
                    done();
            },
            Qt::QueuedConnection);
    };
    // This release pairs with the acquire at the start of the task and comes after the task and
    // its captures are fully built.
    handover_release(&kLoadHandover);
    pool->start(std::move(task));
}

void WorkoutBrowser::finish_load(const std::string& path, LoadOutcome& outcome,
                                 const BrowserSwitches& active) {
    // On failure the loader's message, when there is one, is shown first, and then the page is
    // cleared to the unreadable state.
    if (outcome.result != kLoadOk) {
        if (!outcome.message.empty())
            show_message(outcome.message.text, outcome.message.exclamation_icon);
        show_unreadable(path);
        return;
    }
    // The loaded data is moved out, so outcome must not be used again after this.
    loaded_ = std::move(outcome.loaded);
    has_loaded_ = true;
    const bool track_log = loaded_.file_type == kFileTypeTkl;
    // The firmware version goes to pane 5 only for track logs and only with a non-zero debug
    // level.
    if (track_log && active.debug_level != 0) {
        set_status(5,
                   format_text(GetText(kStrFileFirmwareVersion).c_str(), loaded_.firmware_version));
    }
    loaded_name_ = loaded_.name;
    remark_->setText(QString::fromStdString(loaded_.name));
    remark_->setCursorPosition(0);
    fill_lists(&loaded_.workout, std::move(outcome.chart));
    // In single-click mode each track log opens in Google Earth as soon as it is shown.
    if (track_log && active.google_earth_mode == kGoogleEarthSingleClick)
        launch_google_earth_for_loaded(active);
}

// Without a launcher nothing is exported. The ask callback returns false when there is no
// prompter, so a question then counts as cancelled.
void WorkoutBrowser::launch_google_earth_for_loaded(const BrowserSwitches& active) {
    if (!services_.launcher)
        return;
    GoogleEarthExport request;
    request.workout_name = loaded_.name;
    request.workout_file = loaded_path_;
    request.data_path = library_state().paths().data_path;
    // The request points at loaded_'s display track, which must not change while the export runs.
    request.display_track = &loaded_.tracks.display;
    request.launch_mode = active.google_earth_mode;
    auto ask = [this](const std::string& text) {
        if (!services_.prompter)
            return false;
        MessagePrompt prompt;
        prompt.caption = GetText(kStrMessage);
        prompt.text = text;
        prompt.icon = PromptIcon::Information;
        prompt.buttons = kPromptOk | kPromptCancel;
        prompt.default_button = kPromptOk;
        return services_.prompter->message(prompt) == kPromptOk;
    };
    const GoogleEarthExportResult result = export_to_google_earth_with_settings(
        std::move(request), ask, *services_.launcher, services_.desktop);
    if (result.status_text_id != 0)
        set_status(0, GetText(result.status_text_id));
}

}  // namespace kestrun
