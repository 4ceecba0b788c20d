#pragma once

#include <QDate>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "browser/browser_services.h"
#include "chart/track_chart.h"
#include "workout/loaded_workout.h"

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrun {

class BackgroundJob;
class ChartView;
class TrackMapView;
class WorkoutSearchField;
class ZoneBars;
struct WorkoutNames;

// Timers of the page.
constexpr int kDayMarksTimer = 1003;
constexpr int kSelectionTimer = 1004;
constexpr int kTrackReleaseTimer = 1008;
constexpr int kNewDayTimer = 1009;
// Commands of the tree's context menu.
constexpr int kMenuDeleteWorkoutFile = 32789;
constexpr int kMenuExport = 32794;
constexpr int kMenuMoveToActivity = 65535;

// The page that fills the main window: the calendar with the days that have workouts in bold,
// the activity box, the workout tree and the Remark on the left; the lap summary and the lap list
// of the selected workout on the right.
class WorkoutBrowser : public QWidget {
    Q_OBJECT

public:
    explicit WorkoutBrowser(BrowserServices services, QWidget* parent = nullptr);
    ~WorkoutBrowser() override;

    // Rebuilds the tree from the workout index (nothing selected afterwards) and the day marks.
    void build_tree();
    // "Default" and the activity names, the current activity selected.
    void fill_activity_box();
    // Loads the workout of the selected tree item into the lists and the Remark.
    void load_selected_workout();
    // The full path of the file or folder behind a tree item; false when it has none.
    bool item_path(QTreeWidgetItem* item, std::string& path, bool& is_file) const;
    // Selects the first workout file of this exact name; it loads as any selection does.
    void select_file_by_name(const std::string& name);
    void refresh_language();
    // Writes the controls' screen rectangles as the user's "ControlsPos".
    void store_layout();
    // Releases the cleaned and the working track 200 ms from now (after a language change).
    void release_tracks_later();

    // View > Refresh: the library scanned again and the tree rebuilt.
    void refresh_library();
    // After a stopwatch download: the tree refreshed and the last written workout selected.
    void refresh_after_download(const std::string& last_written_path);
    // File > Import and File > Export.
    void import_workouts();
    void export_workout();

    // The last loaded workout; null when nothing is loaded (or while a load is running).
    const LoadedWorkout* loaded_workout() const { return has_loaded_ ? &loaded_ : nullptr; }
    const std::string& loaded_path() const { return loaded_path_; }

    QCalendarWidget* calendar() const { return calendar_; }
    QComboBox* activity_box() const { return activity_box_; }
    QTreeWidget* tree() const { return tree_; }
    QLineEdit* remark() const { return remark_; }
    QTableWidget* summary_list() const { return summary_list_; }
    QTableWidget* lap_list() const { return lap_list_; }
    // The tabs "Laps" and "Chart" in the lap list's place, and the chart.
    QTabWidget* lap_tabs() const { return lap_tabs_; }
    ChartView* chart() const { return chart_; }
    // The "Map" tab's page, and the map on it: made when the tab is first shown (null before).
    QWidget* map_page() const { return map_page_; }
    TrackMapView* map() const { return map_; }
    // The heart-rate zones, a third tab shown for a workout with heart rate.
    ZoneBars* zone_bars() const { return zone_bars_; }
    // The search field above the tree.
    WorkoutSearchField* search_field() const { return search_field_; }

signals:
    // The "ram" button: the main window runs its memory-dump command.
    void memory_dump_requested();
    // The tree was built again from a new scan of the library (a refresh, another activity, a
    // download or an import).
    void tree_rebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create_controls();
    // The lap list and whatever holds it, in the place below the lap summary.
    QWidget* create_lap_list();
    void place_controls();
    void apply_colours();
    // Today by the services' clock, and the timer that runs out just after the next midnight.
    void follow_today();
    void on_new_day();

    BrowserSwitches switches() const;
    // Runs an import's or export's job off the window thread; the window keeps painting.
    int run_job(BackgroundJob& job, const std::string& title, bool& cancelled);
    void set_status(int pane, const std::string& text) const;
    void show_message(const std::string& text, bool exclamation);

    void on_selection_changed();
    void on_selection_timer();
    void on_day_picked(const QDate& date);
    void compute_day_marks();
    void on_context_menu(const QPoint& position);
    void run_command(int command);

    void delete_selected_entry();
    void move_context_workout();
    void on_activity_chosen(int index);
    void add_activity_clicked();
    void delete_activity_clicked();
    void rename_activity_clicked();
    void save_remark();

    void clear_lists();
    // The workout the "Map" tab follows; the map itself is made when the tab is first shown.
    void show_on_map(const Workout* workout);
    void ensure_map();
    // Both lists' columns sized from their headers and contents.
    void size_list_columns();
    // `chart`: the track chart made with the load, when the chart was in front.
    void fill_lists(const Workout* workout, std::optional<PreparedTrackChart> chart = std::nullopt);
    void fill_summary(const Workout* workout);
    void show_unreadable(const std::string& path);
    struct LoadOutcome;
    void finish_load(const std::string& path, LoadOutcome& outcome, const BrowserSwitches& active);
    void launch_google_earth_for_loaded(const BrowserSwitches& active);
    QTreeWidgetItem* selected_item() const;
    // Hides the tree items of workouts whose name does not hold the search text.
    void apply_search(const QString& text);

    BrowserServices services_;
    std::unique_ptr<TimerHost> own_timers_;  // when the services bring none

    QCalendarWidget* calendar_ = nullptr;
    QComboBox* activity_box_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* rename_button_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* remark_label_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QTableWidget* summary_list_ = nullptr;
    QTableWidget* lap_list_ = nullptr;
    QWidget* lap_area_ = nullptr;
    QTabWidget* lap_tabs_ = nullptr;
    ChartView* chart_ = nullptr;
    QWidget* map_page_ = nullptr;
    TrackMapView* map_ = nullptr;
    const Workout* map_workout_ = nullptr;  // what the map shows once it is made
    ZoneBars* zone_bars_ = nullptr;
    WorkoutSearchField* search_field_ = nullptr;
    std::unique_ptr<WorkoutNames> search_names_;  // read at the first search after a rebuild
    QPushButton* ram_button_ = nullptr;
    QPushButton* debug_buttons_[4] = {};

    // The loaded workout and where it came from.
    QTreeWidgetItem* loaded_item_ = nullptr;
    std::string loaded_path_;
    std::string loaded_name_;
    LoadedWorkout loaded_;
    bool has_loaded_ = false;
    uint64_t load_generation_ = 0;
    // The generation of the current selection, shared with the reading threads: a load whose
    // selection moved on before it began is skipped. Written on the window thread only.
    std::shared_ptr<std::atomic<uint64_t>> current_load_ =
        std::make_shared<std::atomic<uint64_t>>(0);
    std::string context_menu_path_;
    QDate today_;  // the day the calendar took as today
};

}  // namespace kestrun
