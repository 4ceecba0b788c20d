/*
 * Builds the workout browser page. On the left are the calendar, the activity row, the search
 * field, the workout tree and the remark; on the right are the summary list and a tab area with
 * laps, chart, map and hidden zone bars. place_controls() sets every geometry by hand in dialog
 * units, and it runs again on each resize and each language change. Deferred work runs through
 * services_.timers under fixed ids, namely day marks, the new day and track release; the
 * destructor stops all of these timers because their callbacks capture this. The map is made only
 * when its tab is first shown, and show_on_map() remembers the workout meanwhile.
 */
#include "browser/workout_browser.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/ui/chart_map_link.h"
#include "browser/workout_search_field.h"
#include "browser/zone_bars.h"
#include "chart/ui/chart_view.h"
#include "chart/ui/track_map_view.h"
#include "platform/timer_host.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/registry_switches.h"
#include "settings/settings_keys.h"
#include "ui/qt/dialog_keys.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/qt_timer_host.h"
#include "ui/string_ids.h"
#include "workout/page_layout.h"
#include "workout/statistics.h"
#include "workout/workout_search.h"

namespace kestrun {
namespace {

const QColor kPageColour(239, 239, 239);
const QColor kMonthAreaColour(236, 233, 216);

// Builds the shared report-list style: one full row selected at a time, read-only, fixed rows one
// font line plus 4 pixels high, and a header that neither sorts nor highlights.
QTableWidget* new_report_list(QWidget* parent, const char* object_name) {
    auto* list = new QTableWidget(parent);
    list->setObjectName(QLatin1String(object_name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setSectionsClickable(false);
    list->horizontalHeader()->setHighlightSections(false);
    return list;
}

}  // namespace

WorkoutBrowser::WorkoutBrowser(BrowserServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("WorkoutBrowser"));
    // Without timers from the caller the page keeps Qt timers of its own.
    if (!services_.timers) {
        // The page owns this host through own_timers_; services_.timers then points at it, so the
        // code below can always call through services_.timers.
        own_timers_ = std::make_unique<QtTimerHost>(this);
        services_.timers = own_timers_.get();
    }
    create_controls();
    apply_colours();
    const BrowserSwitches active = switches();
    ram_button_->setVisible(active.dump_ram_mode);
    // The four debug buttons appear only at debug level 2.
    for (QPushButton* button : debug_buttons_)
        button->setVisible(active.debug_level == 2);
    refresh_language();
    const DialogUnits du(this);
    // These are set after create_controls() and refresh_language() have run, so place_controls()
    // works with the final texts and size hints.
    setMinimumSize(du.x(400), du.y(240));
    place_controls();
}

WorkoutBrowser::~WorkoutBrowser() {
    // Every timer callback captures this, so each one is stopped before the page goes away.
    for (int id : {kDayMarksTimer, kSelectionTimer, kTrackReleaseTimer, kNewDayTimer})
        services_.timers->stop_timer(id);
}

void WorkoutBrowser::follow_today() {
    // The program's clock, which a test can set; Qt's own date would not follow it.
    const LocalDateTime now = services_.now ? services_.now() : local_date_time_now();
    today_ = QDate(now.year, now.month, now.day);
    // A second past the next midnight; a day of a clock change only moves it by an hour, and
    // a timer that runs out early finds the same day and waits again.
    const int seconds_left = 24 * 3600 - (now.hour * 3600 + now.minute * 60 + now.second) + 1;
    services_.timers->start_timer(kNewDayTimer, std::chrono::seconds(seconds_left), [this](int id) {
        // The callback stops its own id, so each start fires once; on_new_day() then calls
        // follow_today(), which arms the next midnight.
        services_.timers->stop_timer(id);
        on_new_day();
    });
}

void WorkoutBrowser::on_new_day() {
    // The page lives for the whole run, which may pass midnight (and a second start hands over
    // to the running one): the calendar moves on to the new today unless the user picked a day.
    const QDate before = today_;
    follow_today();
    // The selection moves only when it was still on the old today; a timer that fires early leaves
    // today_ unchanged and does nothing beyond arming again.
    if (today_ != before && calendar_->selectedDate() == before)
        calendar_->setSelectedDate(today_);
}

void WorkoutBrowser::create_controls() {
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    // today_ must be set before the calendar selects it on the next line.
    follow_today();
    calendar_->setSelectedDate(today_);
    connect(calendar_, &QCalendarWidget::clicked, this, &WorkoutBrowser::on_day_picked);
    connect(calendar_, &QCalendarWidget::activated, this, &WorkoutBrowser::on_day_picked);
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, [this](int, int) {
        // The day marks are computed from a 20 ms timer under kDayMarksTimer rather than inside
        // the page-change signal.
        services_.timers->start_timer(kDayMarksTimer, std::chrono::milliseconds(20),
                                      [this](int id) {
                                          services_.timers->stop_timer(id);
                                          compute_day_marks();
                                      });
    });

    activity_box_ = new QComboBox(this);
    activity_box_->setObjectName(QStringLiteral("activityBox"));
    // Enough rows for about 100 pixels of list; for example, a 14-pixel font line gives 100 / 16 +
    // 1 = 7 items.
    activity_box_->setMaxVisibleItems(100 / (activity_box_->fontMetrics().height() + 2) + 1);
    connect(activity_box_, &QComboBox::activated, this, &WorkoutBrowser::on_activity_chosen);

    add_button_ = new QPushButton(QStringLiteral("+"), this);
    add_button_->setObjectName(QStringLiteral("addActivity"));
    delete_button_ = new QPushButton(QStringLiteral("-"), this);
    delete_button_->setObjectName(QStringLiteral("deleteActivity"));
    rename_button_ = new QPushButton(this);
    rename_button_->setObjectName(QStringLiteral("renameActivity"));
    connect(add_button_, &QPushButton::clicked, this, &WorkoutBrowser::add_activity_clicked);
    connect(delete_button_, &QPushButton::clicked, this, &WorkoutBrowser::delete_activity_clicked);
    connect(rename_button_, &QPushButton::clicked, this, &WorkoutBrowser::rename_activity_clicked);
    for (QPushButton* button : {add_button_, delete_button_, rename_button_})
        button->setAutoDefault(false);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("workoutTree"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setIconSize(QSize(16, 16));
    tree_->setUniformRowHeights(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setExpandsOnDoubleClick(true);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &WorkoutBrowser::on_selection_changed);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this,
            &WorkoutBrowser::on_context_menu);
    search_field_ = new WorkoutSearchField(this);
    connect(search_field_, &WorkoutSearchField::search_changed, this,
            &WorkoutBrowser::apply_search);

    remark_label_ = new QLabel(this);
    remark_label_->setObjectName(QStringLiteral("remarkLabel"));
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    bold.setWeight(QFont::Bold);
    remark_label_->setFont(bold);
    remark_ = new QLineEdit(this);
    remark_->setObjectName(QStringLiteral("remark"));
    remark_label_->setBuddy(remark_);
    // Events for the remark field pass first through this page's eventFilter.
    remark_->installEventFilter(this);

    summary_list_ = new_report_list(this, "lapSummary");
    summary_list_->setColumnCount(2);
    lap_area_ = create_lap_list();

    ram_button_ = new QPushButton(QStringLiteral("ram"), this);
    ram_button_->setObjectName(QStringLiteral("memoryDump"));
    ram_button_->setAutoDefault(false);
    connect(ram_button_, &QPushButton::clicked, this, &WorkoutBrowser::memory_dump_requested);

    const char* debug_texts[4] = {"S", "L", "j1", "j2"};
    for (int i = 0; i < 4; ++i) {
        debug_buttons_[i] = new QPushButton(QLatin1String(debug_texts[i]), this);
        // The object names become debug_S, debug_L, debug_j1 and debug_j2.
        debug_buttons_[i]->setObjectName(QStringLiteral("debug_") + QLatin1String(debug_texts[i]));
        debug_buttons_[i]->setAutoDefault(false);
        debug_buttons_[i]->setAccessibleName(QLatin1String(debug_texts[i]));
    }
    // "S" and "L" make the main window 10 pixels smaller or larger where it stands.
    for (int i = 0; i < 2; ++i) {
        connect(debug_buttons_[i], &QPushButton::clicked, this, [this, i] {
            QWidget* main_window = window();
            int step = i == 0 ? -10 : 10;
            main_window->resize(main_window->width() + step, main_window->height() + step);
        });
    }
    // The summary list starts out filled as for no loaded workout.
    fill_summary(nullptr);
}

QWidget* WorkoutBrowser::create_lap_list() {
    // The lap list shares its place with the chart; the chart is made when its tab is shown.
    lap_tabs_ = new QTabWidget(this);
    lap_tabs_->setObjectName(QStringLiteral("lapTabs"));
    lap_tabs_->setDocumentMode(true);
    lap_list_ = new_report_list(lap_tabs_, "lapList");
    // Tab order is laps 0, chart 1, map 2; refresh_language() names them by these indices, and it
    // looks up the zone tab by widget.
    lap_list_->setColumnCount(3);
    chart_ = new ChartView(services_.prompter, lap_tabs_);
    lap_tabs_->addTab(lap_list_, QString());
    lap_tabs_->addTab(chart_, QString());
    // The map costs nothing until its tab is first shown.
    map_page_ = new QWidget(lap_tabs_);
    map_page_->setObjectName(QStringLiteral("mapPage"));
    auto* map_layout = new QVBoxLayout(map_page_);
    // Zero margins let the map, once ensure_map() adds it, fill the whole page.
    map_layout->setContentsMargins(0, 0, 0, 0);
    lap_tabs_->addTab(map_page_, QString());
    connect(lap_tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (lap_tabs_->widget(index) == map_page_)
            ensure_map();
    });
    zone_bars_ = new ZoneBars(lap_tabs_);
    lap_tabs_->addTab(zone_bars_, QString());
    // The zone tab is added last and starts hidden.
    lap_tabs_->setTabVisible(lap_tabs_->indexOf(zone_bars_), false);
    return lap_tabs_;
}

void WorkoutBrowser::ensure_map() {
    // Only the first call builds anything; later calls return at once.
    if (map_)
        return;
    map_ = new TrackMapView(services_.prompter, map_page_);
    map_page_->layout()->addWidget(map_);
    link_chart_and_map(chart_, map_);
    // This shows whatever show_on_map() recorded before the map existed.
    show_on_map(map_workout_);
}

void WorkoutBrowser::show_on_map(const Workout* workout) {
    // The workout is kept even while there is no map, so ensure_map() can show it later; a null
    // workout also passes no track.
    map_workout_ = workout;
    if (map_)
        map_->set_workout(workout, workout ? &loaded_.tracks.display : nullptr);
}

void WorkoutBrowser::apply_colours() {
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, kPageColour);
    page.setColor(QPalette::Button, kPageColour);
    setPalette(page);

    // The tree and the Remark keep their white ground.
    for (QWidget* white : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(remark_)}) {
        QPalette p = white->palette();
        p.setColor(QPalette::Base, Qt::white);
        white->setPalette(p);
    }
    // The tree and the lists show their selection also without the focus.
    for (QWidget* view : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(summary_list_),
                          static_cast<QWidget*>(lap_list_)}) {
        QPalette p = view->palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
        view->setPalette(p);
    }
    QPalette month = calendar_->palette();
    month.setColor(QPalette::Base, kMonthAreaColour);
    month.setColor(QPalette::AlternateBase, kMonthAreaColour);
    month.setColor(QPalette::Window, kPageColour);
    calendar_->setPalette(month);
}

void WorkoutBrowser::place_controls() {
    const DialogUnits du(this);
    const int margin = du.x(5);
    const int gap = du.x(5);
    const QSize calendar_hint = calendar_->sizeHint();
    // The left column is as wide as the larger of 225 dialog units and the calendar's size hint,
    // and every left-hand control uses that width.
    const int left_width = std::max(du.x(225), calendar_hint.width());
    const int calendar_height = std::max(du.y(100), calendar_hint.height());
    calendar_->setGeometry(margin, 0, left_width, calendar_height);

    const int row_y = calendar_height + du.y(10);
    const int row_height = std::max(du.y(14), activity_box_->sizeHint().height());
    const int small = std::max(du.x(15), row_height);
    const int rename_width = std::max(du.x(65), rename_button_->sizeHint().width());
    // The rename button gets rename_width and the box takes what is left of the row.
    const int box_width = left_width - 2 * small - rename_width - 3 * gap;
    int x = margin;
    activity_box_->setGeometry(x, row_y, box_width, row_height);
    x += box_width + gap;
    add_button_->setGeometry(x, row_y, small, row_height);
    x += small + gap;
    delete_button_->setGeometry(x, row_y, small, row_height);
    x += small + gap;
    // x now equals margin + left_width - rename_width, so the rename button ends exactly at the
    // column's right edge.
    rename_button_->setGeometry(x, row_y, left_width + margin - x, row_height);

    const int remark_height = std::max(du.y(14), remark_->sizeHint().height());
    // The remark is anchored to the bottom of the page, and the tree takes whatever height lies
    // between the search field and the remark.
    const int remark_y = height() - remark_height - du.y(3);
    const int search_y = row_y + row_height + du.y(1);
    search_field_->setGeometry(margin, search_y, left_width, row_height);
    const int tree_y = search_y + row_height + du.y(1);
    // The tree is never given less than 40 pixels, even if it then runs past the remark on a short
    // page.
    tree_->setGeometry(margin, tree_y, left_width, std::max(remark_y - du.y(3) - tree_y, 40));
    const int label_width = std::max(du.x(60), remark_label_->sizeHint().width() + gap);
    remark_label_->setGeometry(margin, remark_y, label_width, remark_height);
    remark_->setGeometry(margin + label_width, remark_y, left_width - label_width, remark_height);

    const int right_x = margin + left_width + gap;
    // The right column has at least 120 dialog units, even when that pushes it past the page's
    // right edge.
    const int right_width = std::max(width() - right_x - margin, du.x(120));
    const int summary_height = du.y(90);
    summary_list_->setGeometry(right_x, 0, right_width, summary_height);
    int lap_bottom = height() - du.y(3);
    // isVisibleTo(this) follows the button's own visibility even while the page itself is hidden;
    // a visible ram button takes space from the bottom of the lap area.
    if (ram_button_->isVisibleTo(this)) {
        const int ram_height = std::max(du.y(11), ram_button_->sizeHint().height());
        lap_bottom -= ram_height + du.y(2);
        ram_button_->setGeometry(right_x + right_width - du.x(40), lap_bottom + du.y(2), du.x(40),
                                 ram_height);
    }
    lap_area_->setGeometry(right_x, summary_height + du.y(2), right_width,
                           lap_bottom - summary_height - du.y(2));

    const int side = du.x(10);
    // This centres a side-wide button in the gap between the two columns.
    const int debug_x = margin + left_width + (gap - side) / 2;
    const double debug_y[4] = {225, 235, 250, 260};
    for (int i = 0; i < 4; ++i) {
        // The min() keeps the four buttons stacked above the bottom edge on a short page; button i
        // is held at least (4 - i) * (side + 2) pixels above it.
        int y = std::min(du.y(debug_y[i]), height() - (4 - i) * (side + 2));
        debug_buttons_[i]->setGeometry(debug_x, y, std::max(side, 8), std::max(side, 8));
    }
}

void WorkoutBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_controls();
}

void WorkoutBrowser::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do nothing: the page never closes itself.
    if (!swallow_enter_and_escape(event))
        QWidget::keyPressEvent(event);
}

BrowserSwitches WorkoutBrowser::switches() const {
    // Both of these services fall back to the program's defaults when the caller gave none;
    // set_status() simply does nothing without a status callback.
    return services_.switches ? services_.switches() : current_browser_switches();
}

void WorkoutBrowser::set_status(int pane, const std::string& text) const {
    if (services_.status_text)
        services_.status_text(pane, text);
}

void WorkoutBrowser::refresh_language() {
    remark_label_->setText(qt_text(kStrRemark));
    if (activity_box_->count() > 0)
        activity_box_->setItemText(0, qt_text(kStrDefault));
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(8);
    rename_button_->setFont(small);
    rename_button_->setText(qt_text(kStrRenameActivity));
    summary_list_->setHorizontalHeaderLabels({qt_text(kStrItem), qt_text(kStrData)});
    lap_list_->setHorizontalHeaderLabels(
        {qt_text(kStrLap), qt_text(kStrLapTime), qt_text(kStrSplitTime)});
    // The summary holds translated item names, so it is filled again for the loaded workout, or
    // for none.
    fill_summary(loaded_workout() ? &loaded_.workout : nullptr);
    size_list_columns();

    // Month and day names in the language of the texts.
    // A new locale may start the week on another day; the calendar then moves its dates to
    // other cells but leaves its selection on the old cell, which then shows (and tells a screen
    // reader) the day before or after the selected date. Selecting the date again moves it.
    const QDate selected = calendar_->selectedDate();
    calendar_->setLocale(QLocale(QString::fromStdString(current_language().code)));
    calendar_->setSelectedDate(selected);
    calendar_->setAccessibleName(qt_text(kStrCalendar));
    activity_box_->setAccessibleName(qt_text(kStrActivity));
    add_button_->setAccessibleName(qt_text(kStrAddActivityButton));
    add_button_->setToolTip(qt_text(kStrAddActivityButton));
    delete_button_->setAccessibleName(qt_text(kStrDeleteActivityButton));
    delete_button_->setToolTip(qt_text(kStrDeleteActivityButton));
    rename_button_->setAccessibleName(qt_text(kStrRenameActivity));
    tree_->setAccessibleName(qt_text(kStrWorkouts));
    remark_label_->setAccessibleName(qt_text(kStrRemark));
    remark_->setAccessibleName(qt_text(kStrRemark));
    summary_list_->setAccessibleName(qt_text(kStrLapSummary));
    lap_list_->setAccessibleName(qt_text(kStrLaps));
    lap_tabs_->setTabText(0, qt_text(kStrChartLapsTab));
    lap_tabs_->setTabText(1, qt_text(kStrChartTab));
    lap_tabs_->setTabText(2, qt_text(kStrMapTab));
    // The zone tab's index is looked up because it was added after the fixed three.
    lap_tabs_->setTabText(lap_tabs_->indexOf(zone_bars_), qt_text(kStrOverviewZones));
    zone_bars_->refresh_language();
    search_field_->refresh_language();
    chart_->reload_options();
    chart_->refresh_language();
    // The map's texts and settings are refreshed only if it has been built; ensure_map() makes it
    // with the current ones.
    if (map_) {
        map_->reload_settings();
        map_->refresh_language();
    }
    ram_button_->setAccessibleName(qt_text(kStrMemoryDump));
    ram_button_->setToolTip(qt_text(kStrMemoryDump));
    // New texts change the size hints, for example the rename button's width, so the controls are
    // placed again.
    place_controls();
}

void WorkoutBrowser::store_layout() {
    std::vector<ControlRect> controls;
    auto add = [&](int id, QWidget* widget) {
        // Hidden controls, including the debug buttons when they are off, are not recorded.
        if (!widget || !widget->isVisibleTo(this))
            return;
        // Each rectangle is stored in screen coordinates as left, top, right and bottom.
        QPoint top_left = widget->mapToGlobal(QPoint(0, 0));
        controls.push_back({id, top_left.x(), top_left.y(), top_left.x() + widget->width(),
                            top_left.y() + widget->height()});
    };
    add(1118, calendar_);
    add(1126, tree_);
    add(1150, remark_label_);
    add(1008, remark_);
    add(1137, ram_button_);
    add(1153, activity_box_);
    add(1190, add_button_);
    add(1191, delete_button_);
    add(1183, rename_button_);
    add(1156, lap_list_);
    add(1340, summary_list_);
    for (int i = 0; i < 4; ++i)
        add(1310 + i, debug_buttons_[i]);
    write_controls_layout(controls_layout_text(controls));
}

void WorkoutBrowser::release_tracks_later() {
    // After 200 ms the cleaned and working tracks are freed; the display track stays, since
    // show_on_map() passes it to the map.
    services_.timers->start_timer(kTrackReleaseTimer, std::chrono::milliseconds(200),
                                  [this](int id) {
                                      services_.timers->stop_timer(id);
                                      loaded_.tracks.cleaned.clear();
                                      loaded_.tracks.working.clear();
                                  });
}

}  // namespace kestrun
