#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "workout/training_totals.h"
#include "workout/workout_summaries.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTabWidget;

namespace kestrun {

class TotalsChart;

// View > "Training summary": the totals of the current activity's workouts by week, month or
// year as a bar chart (of their time or their distance) and a table, and a "Records" tab whose
// rows name their workouts. The summaries are read when the window is refreshed; the tracks for
// the records only when the Records tab is shown.
class TrainingSummaryWindow : public QWidget {
    Q_OBJECT

public:
    explicit TrainingSummaryWindow(QWidget* parent = nullptr);

    // Reads the current activity's workouts again (a change of activity, a download, an import).
    void refresh();
    void refresh_language();

    // Where the summaries' cache lives; empty keeps none (tests).
    void set_cache_folder(const std::string& folder) { cache_folder_ = folder; }

    QTabWidget* tabs() const { return tabs_; }
    QComboBox* period_box() const { return period_; }
    QComboBox* metric_box() const { return metric_; }
    QTableWidget* totals_table() const { return totals_table_; }
    QTableWidget* records_table() const { return records_table_; }
    TotalsChart* chart() const { return chart_; }

signals:
    // A record's row was double-clicked: its workout's bare file name and full path.
    void workout_chosen(const QString& file_name, const QString& path);

private:
    void fill_totals();
    void fill_records();
    void choose_record(int row);

    QTabWidget* tabs_;
    QLabel* period_label_;
    QComboBox* period_;
    QLabel* metric_label_;
    QComboBox* metric_;
    TotalsChart* chart_;
    QTableWidget* totals_table_;
    QTableWidget* records_table_;
    std::vector<WorkoutSummary> workouts_;
    bool records_current_ = false;
    std::string cache_folder_;
};

}  // namespace kestrun
