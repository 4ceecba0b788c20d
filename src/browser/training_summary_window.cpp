/*
 * Shows training totals and records for the loaded workout summaries in two tabs. refresh() reads
 * the summaries into workouts_, and every other step works on that copy. fill_totals() redraws the
 * chart and rebuilds the totals table whenever the period or the metric changes. fill_records()
 * runs only when the Records tab is shown and records_current_ is false, and it sets that flag
 * once its table is built. Each record row keeps the workout's file name and path in its cells,
 * and choose_record() reads them back when the row is double-clicked.
 */
#include "browser/training_summary_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "browser/totals_chart.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"
#include "workout/formatting.h"
#include "workout/library.h"
#include "workout/summary_cache.h"
#include "workout/training_records.h"

namespace kestrun {
namespace {

// Tenths of a metre times 0.0001 gives kilometres, which distance_factor(units) then scales; for
// example 52,000 tenths gives 5.2 before the factor, printed with two decimals.
QString distance_text(uint64_t tenths, const UnitSystem& units) {
    return QString::number(static_cast<double>(tenths) * 0.0001 * distance_factor(units), 'f', 2);
}

// Each table is read-only and selects one whole row at a time; the row-number column is hidden and
// the last column takes the spare width.
QTableWidget* make_table(QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Writes cells from column 0 onwards; the row and the columns must already exist, since setItem
// does not add them.
void set_row(QTableWidget* table, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
        table->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// The labels of the best-effort distances in the current language.
QString effort_label(std::size_t index) {
    // Entries 5 and 6 take translated texts; every other entry shows the table's own label bytes,
    // read as UTF-8 and not translated.
    if (index == 5)
        return qt_text(kStrOverviewHalfMarathon);
    if (index == 6)
        return qt_text(kStrOverviewMarathon);
    return QString::fromUtf8(kBestEffortDistances[index].label.data(),
                             static_cast<int>(kBestEffortDistances[index].label.size()));
}

}  // namespace

TrainingSummaryWindow::TrainingSummaryWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      tabs_(new QTabWidget(this)),
      period_label_(new QLabel(this)),
      period_(new QComboBox(this)),
      metric_label_(new QLabel(this)),
      metric_(new QComboBox(this)),
      chart_(new TotalsChart(this)),
      totals_table_(make_table(this)),
      records_table_(make_table(this)) {
    setObjectName("trainingSummary");
    period_->setObjectName("period");
    metric_->setObjectName("chartOf");
    totals_table_->setObjectName("totals");
    records_table_->setObjectName("records");
    // The combo items start empty and are named in refresh_language(); their order sets the index
    // meaning used in fill_totals: 0 week, 1 month, 2 year, and 0 time, 1 distance.
    period_->addItems({QString(), QString(), QString()});
    metric_->addItems({QString(), QString()});
    // This is set before the signals are connected, so it fills nothing yet; the first fill comes
    // from refresh_language() at the end of the constructor.
    period_->setCurrentIndex(1);  // by month
    period_label_->setBuddy(period_);
    metric_label_->setBuddy(metric_);

    auto* totals_page = new QWidget(tabs_);
    auto* choosers = new QHBoxLayout;
    choosers->addWidget(period_label_);
    choosers->addWidget(period_);
    choosers->addSpacing(12);
    choosers->addWidget(metric_label_);
    choosers->addWidget(metric_);
    choosers->addStretch();
    auto* totals_layout = new QVBoxLayout(totals_page);
    totals_layout->addLayout(choosers);
    totals_layout->addWidget(chart_, 1);
    totals_layout->addWidget(totals_table_, 1);
    // Tab 0 is the totals page and tab 1 is the records table; the checks on index 1 in this file
    // rely on this order.
    tabs_->addTab(totals_page, QString());
    tabs_->addTab(records_table_, QString());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    resize(560, 520);

    connect(period_, &QComboBox::currentIndexChanged, this, [this] { fill_totals(); });
    connect(metric_, &QComboBox::currentIndexChanged, this, [this] { fill_totals(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // Switching to Records recomputes them only when refresh() has marked them stale; coming
        // back to an already filled tab keeps the rows.
        if (index == 1 && !records_current_)
            fill_records();
    });
    connect(records_table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { choose_record(row); });
    // Names every text, then fills the totals for the still-empty workouts_, so the window shows
    // empty tables until refresh() runs.
    refresh_language();
}

void TrainingSummaryWindow::refresh_language() {
    setWindowTitle(qt_text(kStrOverviewTitle));
    tabs_->setTabText(0, qt_text(kStrOverviewTotals));
    tabs_->setTabText(1, qt_text(kStrOverviewRecords));
    tabs_->setAccessibleName(qt_text(kStrOverviewTitle));
    period_label_->setText(qt_text(kStrOverviewGroupBy));
    period_->setAccessibleName(qt_text(kStrOverviewGroupBy));
    period_->setItemText(0, qt_text(kStrOverviewWeek));
    period_->setItemText(1, qt_text(kStrOverviewMonth));
    period_->setItemText(2, qt_text(kStrOverviewYear));
    metric_label_->setText(qt_text(kStrOverviewChartOf));
    metric_->setAccessibleName(qt_text(kStrOverviewChartOf));
    metric_->setItemText(0, qt_text(kStrOverviewTime));
    metric_->setItemText(1, qt_text(kStrOverviewDistance));
    chart_->setAccessibleName(qt_text(kStrOverviewChart));
    totals_table_->setAccessibleName(qt_text(kStrOverviewTotals));
    records_table_->setAccessibleName(qt_text(kStrOverviewRecords));
    // The totals table headers and the Total row hold translated texts, so the totals are rebuilt;
    // the records are rebuilt only when they are already filled.
    fill_totals();
    if (records_current_)
        fill_records();
}

void TrainingSummaryWindow::refresh() {
    // Replaces all summaries, using the current unit system's time-zone offset and the cache
    // folder, which may be empty.
    workouts_ = read_library_summaries(library_state().paths(), false,
                                       current_unit_system().time_zone_offset, cache_folder_);
    // Marks the records stale and empties their table, so a hidden Records tab never shows rows
    // from the previous workouts.
    records_current_ = false;
    records_table_->setRowCount(0);
    fill_totals();
    // If Records is the visible tab, no tab change will follow to fill it, so it is filled here.
    if (tabs_->currentIndex() == 1)
        fill_records();
}

void TrainingSummaryWindow::fill_totals() {
    static constexpr TotalsPeriod kPeriods[] = {TotalsPeriod::kWeek, TotalsPeriod::kMonth,
                                                TotalsPeriod::kYear};
    const UnitSystem units = current_unit_system();
    // currentIndex() is -1 for an empty combo; clamping it keeps kPeriods from being indexed out
    // of range.
    const int chosen = std::max(0, period_->currentIndex());
    TrainingTotals totals = training_totals(workouts_, kPeriods[chosen]);
    // Metric index 1 means distance; any other index charts time.
    chart_->set_totals(totals.periods, metric_->currentIndex() == 1);
    chart_->setAccessibleDescription(qt_text(kStrOverviewChart));

    totals_table_->clear();
    totals_table_->setColumnCount(4);
    totals_table_->setHorizontalHeaderLabels(
        {qt_text(kStrOverviewPeriod), qt_text(kStrOverviewWorkouts), qt_text(kStrOverviewTime),
         qt_text(kStrOverviewDistance) + QString::fromStdString(distance_unit_label(true, units))});
    // One row per period plus a final Total row; for example three months give four rows, with the
    // sum in the last one.
    totals_table_->setRowCount(static_cast<int>(totals.periods.size()) + 1);
    int row = 0;
    // Each call writes the next row and advances row, so the periods fill rows in their given
    // order before the total.
    auto add = [&](const PeriodTotal& p, const QString& label) {
        set_row(
            totals_table_, row++,
            {label, QString::number(p.workouts), QString::fromStdString(total_time_text(p.seconds)),
             distance_text(p.distance, units)});
    };
    for (const PeriodTotal& p : totals.periods)
        add(p, QString::fromStdString(p.period));
    add(totals.total, qt_text(kStrOverviewTotal));
    totals_table_->resizeColumnsToContents();
}

void TrainingSummaryWindow::fill_records() {
    const UnitSystem units = current_unit_system();
    // Reads the workouts' steps through read_workout_steps, which is why this runs only when the
    // Records tab is shown.
    TrainingRecords records = training_records(workouts_, read_workout_steps);
    records_table_->clear();
    records_table_->setColumnCount(3);
    records_table_->setHorizontalHeaderLabels(
        {qt_text(kStrOverviewRecord), qt_text(kStrOverviewValue), qt_text(kStrOverviewWorkout)});
    // clear() removes the items and headers but keeps the row count, so the rows are reset here
    // before add() appends one row at a time.
    records_table_->setRowCount(0);
    auto add = [&](const QString& label, const QString& value, const WorkoutSummary* w) {
        const int row = records_table_->rowCount();
        records_table_->insertRow(row);
        set_row(records_table_, row,
                {label, value, QString::fromStdString(workout_display_text(w->file_name))});
        // Column 0 holds the bare file name and column 1 the full path, both stored under
        // Qt::UserRole; choose_record() reads them from these two cells.
        records_table_->item(row, 0)->setData(Qt::UserRole, QString::fromStdString(w->file_name));
        records_table_->item(row, 1)->setData(Qt::UserRole, QString::fromStdString(w->path()));
    };
    for (std::size_t d = 0; d < records.best.size(); ++d) {
        // A best effort with no workout gets no row, so the row number can differ from d, and the
        // name and path stored on each row are used instead.
        if (records.best[d].workout) {
            add(effort_label(d), QString::fromStdString(record_time_text(records.best[d].value)),
                records.best[d].workout);
        }
    }
    // Longest distance and longest time need both a workout and a value above zero before they get
    // a row.
    if (records.longest_distance.workout && records.longest_distance.value > 0) {
        add(qt_text(kStrOverviewLongestDistance),
            distance_text(records.longest_distance.value, units) + " " +
                QString::fromStdString(distance_unit_label(false, units)),
            records.longest_distance.workout);
    }
    if (records.longest_time.workout && records.longest_time.value > 0) {
        add(qt_text(kStrOverviewLongestTime),
            QString::fromStdString(record_time_text(records.longest_time.value)),
            records.longest_time.workout);
    }
    records_table_->resizeColumnsToContents();
    records_current_ = true;
}

void TrainingSummaryWindow::choose_record(int row) {
    QTableWidgetItem* name = records_table_->item(row, 0);
    QTableWidgetItem* path = records_table_->item(row, 1);
    // Either item is null for a row outside the table, so nothing is emitted then.
    if (name && path)
        emit workout_chosen(name->data(Qt::UserRole).toString(),
                            path->data(Qt::UserRole).toString());
}

}  // namespace kestrun
