/*
 * Shows a workout's track chart in a Qt widget, or its lap chart when there is no track. Changes
 * only mark the data dirty through invalidate. ensure_built then rebuilds it on demand: when
 * visible, on Show, or before the pointer is used. A chart prepared elsewhere is taken when its
 * options and units still match. Painting goes through draw onto a PainterCanvas and keeps the
 * plot rectangle and lap layout for the pointer. The same draw renders PNG and SVG exports with
 * the cursor hidden. The cursor is an x value in axis units and is sent out through cursor_moved.
 */
#include "chart/ui/chart_view.h"

#include <QAccessibleWidget>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <utility>

#include "chart/svg_canvas.h"
#include "chart/ui/paint/painter_canvas.h"
#include "chart/ui/picture_export.h"
#include "platform/text_format.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "ui/prompter.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {
namespace {

// Screen readers are told that the chart is a chart; its name and description say the rest.
QAccessibleInterface* chart_accessible(const QString& class_name, QObject* object) {
    // Only this class gets the chart role. Returning nullptr leaves every other object to the
    // other factories.
    if (class_name == QLatin1String("kestrun::ChartView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    return nullptr;
}

}  // namespace

ChartView::ChartView(Prompter* prompter, QWidget* parent) : QWidget(parent), prompter_(prompter) {
    setObjectName("chartView");
    // The function-local static installs the factory once per process, at the first construction.
    static const bool accessible_installed = [] {
        QAccessible::installFactory(chart_accessible);
        return true;
    }();
    (void)accessible_installed;
    // Mouse tracking delivers moves without a pressed button, which the cursor needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 120);
    reload_options();
    refresh_language();
}

void ChartView::set_workout(const Workout* workout, const TrackLog* track) {
    // Drops any prepared chart, so ensure_built makes the data itself.
    set_workout(workout, track, std::nullopt);
}

void ChartView::set_workout(const Workout* workout, const TrackLog* track,
                            std::optional<PreparedTrackChart> prepared) {
    workout_ = workout;
    track_ = track;
    prepared_ = std::move(prepared);
    invalidate();
}

// The options are saved in the current user profile before the rebuild, and options_changed is
// emitted last.
void ChartView::set_options(const ChartOptions& options) {
    options_ = options;
    UserProfile profile = current_user_profile();
    store_chart_options(options_, profile.graph_type, profile.legend);
    set_current_user_profile(profile);
    invalidate();
    emit options_changed();
}

void ChartView::reload_options() {
    UserProfile profile = current_user_profile();
    options_ = chart_options_from_settings(profile.graph_type, profile.legend);
    invalidate();
}

void ChartView::refresh_language() {
    invalidate();
}

bool ChartView::is_track_chart() const {
    return track_ && !track_->empty();
}

// Any change clears the cursor, without emitting cursor_moved, and clears the cached plot and lap
// layout of the old data. A hidden view builds on its next Show event instead.
void ChartView::invalidate() {
    dirty_ = true;
    cursor_ = -1;
    track_plot_ = {};
    lap_layout_.reset();
    setAccessibleName(qt_text(is_track_chart() ? kStrChartTrackChart : kStrChartLapChart));
    // The description follows once the data is made; until then it must not tell of the
    // workout shown before.
    setAccessibleDescription(QString());
    if (isVisible()) {
        ensure_built();
        update();
    }
}

void ChartView::ensure_built() {
    if (!dirty_)
        return;
    dirty_ = false;
    // Both kinds of data are cleared first, so only the kind now shown holds anything.
    lap_data_ = {};
    track_data_ = {};
    std::string description;
    // The prepared chart is used at most once. It is taken out whether it matches or not, so a
    // later rebuild computes afresh.
    std::optional<PreparedTrackChart> prepared = std::exchange(prepared_, std::nullopt);
    if (is_track_chart()) {
        const UnitSystem units = current_unit_system();
        if (prepared && prepared->options == options_ && prepared->units == units)
            track_data_ = std::move(prepared->data);
        else
            track_data_ = track_chart_data(*track_, workout_, units, options_);
        description = track_chart_description(track_data_, options_);
    } else if (workout_) {
        lap_data_ = lap_chart_data(*workout_);
        description = lap_chart_description(lap_data_);
    } else {
        description = GetText(kStrChartNothing);
    }
    setAccessibleDescription(QString::fromStdString(description));
}

ChartRect ChartView::draw(ChartCanvas& canvas, double width, double height) {
    ensure_built();
    if (is_track_chart()) {
        ChartRect plot = draw_track_chart(track_data_, options_, width, height, canvas);
        if (cursor_ >= 0 && plot.width > 0 && track_data_.x_max > 0) {
            // The cursor is clamped to the axis end and mapped linearly: with x_max 10 and a plot
            // starting at 50 with width 500, cursor 4 draws at 250.
            double x =
                plot.x + plot.width * std::min(cursor_, track_data_.x_max) / track_data_.x_max;
            canvas.line(x, plot.y, x, plot.y + plot.height, {chart_colors::kText, 1.5, false});
        }
        return plot;
    } else if (workout_ && !lap_data_.empty()) {
        LapChartLayout layout = layout_lap_chart(lap_data_, width, height, canvas);
        draw_lap_chart(lap_data_, layout, canvas);
    } else {
        draw_chart_message(GetText(workout_ ? kStrChartNoLaps : kStrChartNothing), width, height,
                           canvas);
    }
    return {};
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PainterCanvas canvas(painter);
    // The plot's place, for the pointer.
    track_plot_ = draw(canvas, width(), height());
    // The lap layout is kept for tooltips, and the plot rectangle for the pointer.
    if (!is_track_chart() && workout_ && !lap_data_.empty())
        lap_layout_ = layout_lap_chart(lap_data_, width(), height(), canvas);
}

void ChartView::resizeEvent(QResizeEvent* event) {
    // The cached plot and layout fit the old size; x_at and tip_at remake them when needed.
    lap_layout_.reset();
    track_plot_ = {};
    QWidget::resizeEvent(event);
}

void ChartView::set_cursor(double x) {
    // Every negative value means no cursor and is stored as -1. An unchanged cursor causes no
    // repaint.
    if (x == cursor_ || (x < 0 && cursor_ < 0))
        return;
    cursor_ = x < 0 ? -1 : x;
    update();
}

double ChartView::x_at(QPoint position) {
    ensure_built();
    if (!is_track_chart() || track_data_.x_max <= 0)
        return -1;
    // The probe uses the widget's font, so text widths, and with them the plot's margins, match
    // what paintEvent draws.
    if (track_plot_.width <= 0) {
        // Not painted since the last change: the plot's place from a picture of the same size.
        QImage probe(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        QPainter painter(&probe);
        painter.setFont(font());
        PainterCanvas canvas(painter);
        track_plot_ = draw_track_chart(track_data_, options_, width(), height(), canvas);
    }
    if (!track_plot_.contains(position.x(), position.y()))
        return -1;
    // The mapping is linear inside the plot: with plot x 50, width 500 and x_max 10, a pointer at
    // 300 gives 5.
    return (position.x() - track_plot_.x) / track_plot_.width * track_data_.x_max;
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    double x = x_at(event->position().toPoint());
    // Emits only while the pointer is over the plot or a cursor was showing. Leaving the plot
    // sends -1 once, and later moves outside send nothing.
    if (x >= 0 || cursor_ >= 0) {
        set_cursor(x);
        emit cursor_moved(x);
    }
    QWidget::mouseMoveEvent(event);
}

void ChartView::leaveEvent(QEvent* event) {
    if (cursor_ >= 0) {
        set_cursor(-1);
        emit cursor_moved(-1);
    }
    QWidget::leaveEvent(event);
}

QString ChartView::tip_at(QPoint position) {
    ensure_built();
    // Tooltips are given only for lap bars.
    if (is_track_chart() || lap_data_.empty())
        return {};
    if (!lap_layout_) {
        // The layout takes its size from width() and height(); the 1 by 1 image only lets the
        // painter measure text in the widget's font.
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        painter.setFont(font());
        PainterCanvas canvas(painter);
        lap_layout_ = layout_lap_chart(lap_data_, width(), height(), canvas);
    }
    int index = lap_bar_at(*lap_layout_, position.x(), position.y());
    if (index < 0)
        return {};
    return QString::fromStdString(lap_bar_text(lap_data_, static_cast<std::size_t>(index)));
}

bool ChartView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString tip = tip_at(help->pos());
        // The tooltip event is handled here completely: when there is no tip, any tip already
        // showing is hidden.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    // A view invalidated while hidden builds before its first paint, so its accessible description
    // is ready.
    if (event->type() == QEvent::Show && dirty_)
        ensure_built();
    return QWidget::event(event);
}

QMenu* ChartView::build_context_menu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("chartMenu");
    QAction* png = menu->addAction(qt_text(kStrChartExportPng), this, [this] { export_png(); });
    png->setObjectName("exportPng");
    QAction* svg = menu->addAction(qt_text(kStrChartExportSvg), this, [this] { export_svg(); });
    svg->setObjectName("exportSvg");
    // Lap charts offer only the exports.
    if (!is_track_chart())
        return menu;

    menu->addSeparator();
    const struct {
        ChartSeries kind;
        int text;
        const char* name;
    } series[] = {{ChartSeries::Speed, kStrSpeed, "showSpeed"},
                  {ChartSeries::HeartRate, kStrHeartRate, "showHeartRate"},
                  {ChartSeries::Altitude, kStrAltitude, "showAltitude"}};
    for (const auto& s : series) {
        QAction* action = menu->addAction(qt_text(s.text));
        action->setObjectName(s.name);
        action->setCheckable(true);
        action->setChecked(options_.shows(s.kind));
        ChartSeries kind = s.kind;
        // Each toggle changes one field of a copy and goes through set_options, which saves the
        // options and rebuilds.
        connect(action, &QAction::toggled, this, [this, kind](bool on) {
            ChartOptions changed = options_;
            changed.set_shown(kind, on);
            set_options(changed);
        });
    }
    menu->addSeparator();
    // The group is exclusive, so time and distance behave as a pair of radio items.
    auto* axis = new QActionGroup(menu);
    QAction* by_time = menu->addAction(qt_text(kStrChartByTime));
    QAction* by_distance = menu->addAction(qt_text(kStrChartByDistance));
    by_time->setObjectName("byTime");
    by_distance->setObjectName("byDistance");
    for (QAction* a : {by_time, by_distance}) {
        a->setCheckable(true);
        axis->addAction(a);
    }
    (options_.x_axis == ChartXAxis::Time ? by_time : by_distance)->setChecked(true);
    connect(by_time, &QAction::triggered, this, [this] {
        ChartOptions changed = options_;
        changed.x_axis = ChartXAxis::Time;
        set_options(changed);
    });
    connect(by_distance, &QAction::triggered, this, [this] {
        ChartOptions changed = options_;
        changed.x_axis = ChartXAxis::Distance;
        set_options(changed);
    });
    QAction* pace = menu->addAction(qt_text(kStrChartShowPace));
    pace->setObjectName("showPace");
    pace->setCheckable(true);
    pace->setChecked(options_.pace);
    connect(pace, &QAction::toggled, this, [this](bool on) {
        ChartOptions changed = options_;
        changed.pace = on;
        set_options(changed);
    });
    QAction* smoothing = menu->addAction(qt_text(kStrChartSmoothing));
    smoothing->setObjectName("smoothing");
    smoothing->setCheckable(true);
    smoothing->setChecked(options_.smoothing);
    connect(smoothing, &QAction::toggled, this, [this](bool on) {
        ChartOptions changed = options_;
        changed.smoothing = on;
        set_options(changed);
    });
    return menu;
}

void ChartView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = build_context_menu();
    // The menu is parented to the view and deleted on close, so each right click builds a fresh
    // one that reflects the current options.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QSize ChartView::export_size() const {
    // Views smaller than 400 by 250 export at 960 by 480 instead of their own size.
    if (width() >= 400 && height() >= 250)
        return size();
    return QSize(960, 480);
}

QImage ChartView::render_image(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font());
    PainterCanvas canvas(painter);
    double cursor = std::exchange(cursor_, -1);  // the pointer's line stays out of pictures
    draw(canvas, size.width(), size.height());
    cursor_ = cursor;
    return image;
}

std::string ChartView::render_svg(QSize size) {
    QFontMetricsF metrics(font());
    // A font sized in points reports no pixel size, so 0.95 of the ascent is used as the font
    // size. The metrics are captured so SVG text widths come from the widget's font.
    double font_size = font().pixelSize() > 0 ? font().pixelSize() : metrics.ascent() * 0.95;
    SvgCanvas canvas(size.width(), size.height(), font_size, [metrics](const std::string& s) {
        return metrics.horizontalAdvance(QString::fromStdString(s));
    });
    double cursor = std::exchange(cursor_, -1);
    draw(canvas, size.width(), size.height());
    cursor_ = cursor;
    return canvas.document();
}

int ChartView::export_png() {
    // The renderer runs only when export_png_picture calls it, and its int result is returned
    // unchanged.
    return export_png_picture(prompter_, {kStrChartExportPng, "chart.png", kStrChartNotSaved},
                              [this] { return render_image(export_size()); });
}

int ChartView::export_svg() {
    return export_svg_picture(prompter_, {kStrChartExportSvg, "chart.svg", kStrChartNotSaved},
                              [this] { return render_svg(export_size()); });
}

}  // namespace kestrun
