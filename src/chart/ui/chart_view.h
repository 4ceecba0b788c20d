#pragma once

#include <QWidget>
#include <optional>

#include "chart/chart_drawing.h"
#include "chart/chart_options.h"
#include "chart/lap_chart.h"
#include "chart/track_chart.h"
#include "workout/workout.h"

class QMenu;

namespace kestrun {

class Prompter;

// The chart of the loaded workout: lap bars for a workout without track points (stopwatch and
// ".ss" workouts), speed, heart rate and altitude for a GPS workout. The chart data is made when
// the chart is first painted after a change, so a hidden chart costs nothing. The user's choices
// (series shown, x axis, pace, smoothing) come from and go back to the user's settings ("Legend",
// "GraphType"). The context menu exports the chart as PNG or SVG.
class ChartView : public QWidget {
    Q_OBJECT

public:
    // Without a prompter the chart cannot be exported.
    explicit ChartView(Prompter* prompter, QWidget* parent = nullptr);

    // The workout to show; both stay owned by the caller, who calls this again (or with nulls)
    // before either changes or goes away. A track with points gives the track chart.
    void set_workout(const Workout* workout, const TrackLog* track);
    // The same, with the track chart already made for `track` on another thread; it is taken
    // when it was made for the chart's current options and units, else made anew.
    void set_workout(const Workout* workout, const TrackLog* track,
                     std::optional<PreparedTrackChart> prepared);
    void clear() { set_workout(nullptr, nullptr); }

    const ChartOptions& options() const { return options_; }
    // Applies and stores new choices in the user's settings.
    void set_options(const ChartOptions& options);
    // Takes the choices from the user's settings again (after a user change or a reload).
    void reload_options();
    // Texts of the current language: accessible name and description, the picture.
    void refresh_language();

    bool is_track_chart() const;
    // Makes the chart data now if a change is pending (also done by the first paint).
    void ensure_built();
    bool built() const { return !dirty_; }
    const LapChartData& lap_data() const { return lap_data_; }
    const TrackChartData& track_data() const { return track_data_; }
    // The hover text at a point of the widget; empty when no lap bar is there.
    QString tip_at(QPoint position);

    // The track chart's cursor: a line at `x` in the x axis' units (track_data().x_axis);
    // negative removes it. The map sets it to the moment its pointer is on.
    void set_cursor(double x);
    double cursor() const { return cursor_; }
    // The x value under a point of the widget, or negative outside the track chart's plot.
    double x_at(QPoint position);

    // Exports without the context menu (the menu's entries call these): 0 written, -1 cancelled,
    // -2 the file could not be written (the user was told).
    int export_png();
    int export_svg();
    // The chart as a picture of the given size.
    QImage render_image(QSize size);
    std::string render_svg(QSize size);

    // The context menu as it would open; the caller owns it.
    QMenu* build_context_menu();

signals:
    void options_changed();
    // The pointer moved over the track chart's plot to `x` (the axis' units); negative: it left.
    void cursor_moved(double x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void invalidate();
    // Returns the track chart's plot (empty for other pictures).
    ChartRect draw(ChartCanvas& canvas, double width, double height);
    QSize export_size() const;

    Prompter* prompter_;
    const Workout* workout_ = nullptr;
    const TrackLog* track_ = nullptr;
    ChartOptions options_;
    bool dirty_ = true;
    LapChartData lap_data_;
    TrackChartData track_data_;
    std::optional<PreparedTrackChart> prepared_;
    std::optional<LapChartLayout> lap_layout_;
    ChartRect track_plot_;  // where the track chart's plot was last painted
    double cursor_ = -1;
};

}  // namespace kestrun
