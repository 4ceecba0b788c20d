/*
 * Shows a workout's track on a map and builds its data, a MapScene, lazily. invalidate marks the
 * data dirty and drops the scene; paintEvent and a Show event call start_build, which builds
 * tracks of up to 50000 points at once and larger ones on a worker thread. The worker leaves its
 * scene under built_mutex_ and posts take_built_scene to the main thread, while stop_build sets
 * stop_, joins the worker and drops any result; it runs before the track changes and in the
 * destructor. While a build runs, zoom, pan and hover are skipped and chart marks are held back,
 * and other callers use ensure_built, which waits for the worker. Tile settings decide whether a
 * LazyTileDownloads is made to fetch missing tiles.
 */
#include "chart/ui/track_map_view.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <utility>

#include "chart/chart_drawing.h"
#include "chart/map_tiles.h"
#include "chart/ui/paint/map_painting.h"
#include "chart/ui/paint/painter_canvas.h"
#include "chart/ui/tiles/tile_downloads.h"
#include "platform/file_times.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {
namespace {

// Tracks with more points than this are made into map data on a thread of their own.
constexpr std::size_t kBackgroundPoints = 50000;

// How far the keys pan and zoom, and how near the pointer must come to the track.
constexpr double kKeyPanPixels = 64;
// Also used per wheel notch: one 120-unit notch zooms by half a step.
constexpr double kKeyZoomSteps = 0.5;
// Passed as the reach to nearest_point along with the pointer's widget coordinates.
constexpr double kHoverReach = 10;

// Screen readers are told that the map is a picture; its name and description say the rest.
QAccessibleInterface* map_accessible(const QString& class_name, QObject* object) {
    // Qt asks every installed factory for an interface; returning null for other classes leaves
    // them to Qt's own factories.
    if (class_name == QLatin1String("kestrun::TrackMapView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

bool reads_pace() {
    return current_user_profile().graph_type[1] == 1;
}

}  // namespace

TrackMapView::TrackMapView(Prompter* prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter) {
    setObjectName("trackMap");
    // The function-local static runs the installation once per process, however many map views are
    // made.
    static const bool accessible_installed = [] {
        QAccessible::installFactory(map_accessible);
        return true;
    }();
    (void)accessible_installed;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    // The root is set before reload_settings because apply_tile_settings passes it into the
    // download configuration.
    tile_source_.root = tile_cache_folder();
    reload_settings();
    refresh_language();
}

TrackMapView::~TrackMapView() {
    stop_build();
}

void TrackMapView::set_workout(const Workout* workout, const TrackLog* track) {
    // The worker reads the track: it must be gone before the caller changes it.
    stop_build();
    workout_ = workout;
    track_ = track;
    // A new workout is fitted again, and old point indexes are cleared since they referred to the
    // old track.
    fitted_ = true;
    marked_ = -1;
    hovered_ = -1;
    invalidate();
}

void TrackMapView::set_colouring(MapColouring colouring) {
    // The settings are read again first, so the save writes the other map settings as they now
    // stand rather than as this view last read them.
    settings_ = load_map_settings();
    settings_.colouring = static_cast<int32_t>(colouring);
    save_map_settings(settings_);
    // The existing scene is recoloured in place; a scene still being built is checked when it is
    // taken.
    if (scene_ && track_)
        scene_->set_colouring(*track_, colouring, reads_pace());
    update();
    emit colouring_changed();
}

void TrackMapView::reload_settings() {
    settings_ = load_map_settings();
    apply_tile_settings();
    if (scene_ && track_)
        scene_->set_colouring(*track_, colouring(), reads_pace());
    update();
}

void TrackMapView::refresh_language() {
    invalidate();
}

void TrackMapView::apply_tile_settings() {
    tile_source_.source = tile_source_name(settings_.tile_address);
    // Cached images belonged to the previous tile source.
    tiles_.clear();
    // Worked out before the reset, while get() still returns the old pointer: the requester is
    // repointed only if it was the view's own downloads (or null, as at first, when both are
    // null), so one set by set_tile_requester is kept.
    bool own = tile_source_.requester == downloads_.get();
    downloads_.reset();
    if (settings_.download_tiles && is_usable_tile_address(settings_.tile_address)) {
        downloads_ = std::make_unique<LazyTileDownloads>(
            tile_download_config(tile_source_.root, settings_.tile_address),
            [this](const TileId& tile) { tile_arrived(tile); }, tile_module_);
    }
    if (own)
        tile_source_.requester = downloads_.get();
    update();
}

void TrackMapView::set_tile_requester(TileRequester* requester) {
    tile_source_.requester = requester;
    update();
}

void TrackMapView::set_tile_module(const std::string& path) {
    tile_module_ = path;
    apply_tile_settings();
}

void TrackMapView::tile_arrived(const TileId& tile) {
    // The tile's image is dropped from the cache so the next paint reads the file again.
    tiles_.forget(tile_cache_path(tile_source_.root, tile_source_.source, tile));
    update();
}

void TrackMapView::set_tile_root(const std::string& root) {
    tile_source_.root = root;
    apply_tile_settings();
}

void TrackMapView::invalidate() {
    stop_build();
    dirty_ = true;
    scene_.reset();
    setAccessibleName(qt_text(kStrMapName));
    // The description follows once the data is made; until then it must not tell of the
    // workout shown before.
    setAccessibleDescription(QString());
    // A hidden view builds nothing here; event() starts the build when the view is shown.
    if (isVisible()) {
        start_build();
        update();
    }
}

void TrackMapView::start_build() {
    // Nothing to do when the data is current or a worker is already making it.
    if (!dirty_ || building_)
        return;
    // A track of 50000 points is built here at once; 50001 goes to a thread.
    if (!track_ || track_->size() <= kBackgroundPoints) {
        ensure_built();
        return;
    }
    building_ = true;
    stop_ = false;
    // The values are taken on the main thread so the worker reads no settings or members; the
    // track stays valid because set_workout stops the build before the caller changes it.
    const TrackLog* track = track_;
    const Workout* workout = workout_;
    UnitSystem units = current_unit_system();
    MapColouring colours = colouring();
    bool pace = reads_pace();
    worker_ = std::thread([this, track, workout, units, colours, pace] {
        // MapScene is given stop_ so it can break off; a result made after a stop is thrown away.
        auto scene = std::make_unique<MapScene>(*track, workout, units, colours, pace, &stop_);
        if (stop_)
            return;
        {
            std::lock_guard lock(built_mutex_);
            built_scene_ = std::move(scene);
        }
        // Queued so the scene is taken on the main thread; if stop_build or ensure_built got there
        // first, take_built_scene finds building_ false and returns.
        QMetaObject::invokeMethod(
            this, [this] { take_built_scene(); }, Qt::QueuedConnection);
    });
}

void TrackMapView::stop_build() {
    if (worker_.joinable()) {
        // stop_ is set before the join so the worker can end early instead of finishing work
        // nobody wants.
        stop_ = true;
        worker_.join();
    }
    building_ = false;
    std::lock_guard lock(built_mutex_);
    // Drops a finished result that was never taken, so it cannot turn up for a later workout.
    built_scene_.reset();
}

void TrackMapView::take_built_scene() {
    if (!building_)
        return;  // dropped meanwhile
    if (worker_.joinable())
        worker_.join();
    building_ = false;
    {
        std::lock_guard lock(built_mutex_);
        scene_ = std::move(built_scene_);
    }
    // No scene was handed over: dirty_ is still set, so the data is made here on the main thread.
    if (!scene_) {
        ensure_built();
        return;
    }
    // The dirty flag is cleared only once a scene is in hand.
    dirty_ = false;
    // The colouring may have changed while the data was made.
    if (scene_->colours().colouring != colouring() || scene_->colours().pace != reads_pace())
        scene_->set_colouring(*track_, colouring(), reads_pace());
    scene_ready(map_description(scene_->track()));
    update();
}

void TrackMapView::ensure_built() {
    // The worker is joined first, so take_built_scene finds its result ready.
    if (building_) {
        // Wait for the worker rather than make the data twice.
        if (worker_.joinable())
            worker_.join();
        take_built_scene();
        return;
    }
    if (!dirty_)
        return;
    // Cleared before the data is made, so this method makes it once per change.
    dirty_ = false;
    std::string description;
    if (track_) {
        scene_ = std::make_unique<MapScene>(*track_, workout_, current_unit_system(), colouring(),
                                            reads_pace());
        description = map_description(scene_->track());
    } else {
        // Without a track the message tells a workout without GPS data apart from having no
        // workout.
        description = GetText(workout_ ? kStrNoGpsData : kStrChartNothing);
    }
    scene_ready(description);
}

void TrackMapView::scene_ready(std::string description) {
    // A fitted view is fitted to the new track at the widget's present size.
    if (fitted_ && scene_)
        view_ = fit_bounds(scene_->track().bounds, width(), height());
    setAccessibleDescription(QString::fromStdString(description));
    if (pending_mark_ >= 0) {
        // Only the latest chart moment is kept; exchange clears it before mark_x runs, so it is
        // applied once.
        double x = std::exchange(pending_mark_, -1);
        mark_x(pending_axis_, x);
    }
}

void TrackMapView::fit() {
    fitted_ = true;
    // fitted_ stays set, and scene_ready fits the view when the data comes.
    if (building_)
        return;  // fitted when the data comes
    ensure_built();
    if (scene_)
        view_ = fit_bounds(scene_->track().bounds, width(), height());
    update();
}

void TrackMapView::set_view(const MapViewport& view) {
    view_ = view;
    // Any view chosen by the user ends the following of the widget's size.
    fitted_ = false;
    update();
}

void TrackMapView::zoom_by(double steps) {
    // Skipped during a build, since ensure_built would block on the worker.
    if (building_)
        return;
    ensure_built();
    // Keys and menu zoom about the widget's centre; the wheel uses the pointer instead.
    set_view(zoomed(view_, steps, width() / 2.0, height() / 2.0));
}

void TrackMapView::pan_by(double dx, double dy) {
    if (building_)
        return;
    ensure_built();
    set_view(panned(view_, dx, dy));
}

void TrackMapView::mark_seconds(double seconds) {
    if (building_) {
        pending_axis_ = ChartXAxis::Time;
        pending_mark_ = seconds;
        return;
    }
    ensure_built();
    // A negative moment or missing data clears the mark to -1; the view is redrawn only when the
    // mark changes.
    long point = seconds >= 0 && scene_ ? scene_->point_at_seconds(seconds) : -1;
    if (point != marked_) {
        marked_ = point;
        update();
    }
}

void TrackMapView::mark_x(ChartXAxis axis, double x) {
    // Negative x goes to mark_seconds on any axis, so mark_x(Distance, -1) clears the mark too.
    if (axis == ChartXAxis::Time || x < 0) {
        mark_seconds(x);
        return;
    }
    if (building_) {
        pending_axis_ = axis;
        pending_mark_ = x;
        return;
    }
    ensure_built();
    long point = scene_ ? scene_->point_at_distance(x) : -1;
    if (point != marked_) {
        marked_ = point;
        update();
    }
}

void TrackMapView::paintEvent(QPaintEvent*) {
    // A dirty view starts its build here; a small track is built now and drawn at once.
    start_build();
    QPainter painter(this);
    if (building_) {
        // The data is on its way; the map is drawn when it is there.
        painter.fillRect(rect(), QColor(map_colors::kBackground.red, map_colors::kBackground.green,
                                        map_colors::kBackground.blue));
        return;
    }
    if (!scene_ || scene_->empty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        PainterCanvas canvas(painter);
        draw_chart_message(accessibleDescription().toStdString(), width(), height(), canvas);
        return;
    }
    tile_source_.now = wall_clock_seconds();
    // While the pointer is on the track, its point is shown in place of the chart's mark.
    long mark = hovered_ >= 0 ? hovered_ : marked_;
    paint_map(painter, *scene_, view_, &tiles_, &tile_source_, mark);
}

void TrackMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // When fitted the view is fitted again; otherwise only the size changes and the rest of the
    // view is kept.
    if (fitted_ && scene_) {
        view_ = fit_bounds(scene_->track().bounds, width(), height());
    } else {
        view_.width = width();
        view_.height = height();
    }
}

void TrackMapView::wheelEvent(QWheelEvent* event) {
    if (building_)
        return;
    ensure_built();
    // angleDelta is in eighths of a degree, 120 to a notch: one notch is 0.5 steps, and a
    // touchpad's smaller deltas give fractions; a purely horizontal scroll gives 0.
    double steps = event->angleDelta().y() / 120.0 * kKeyZoomSteps;
    if (steps == 0)
        return;
    QPointF at = event->position();
    set_view(zoomed(view_, steps, at.x(), at.y()));
    event->accept();
}

void TrackMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        drag_from_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void TrackMapView::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    if (dragging_) {
        // The move is measured from the last position, and drag_from_ follows the pointer, so the
        // pans add up: from (100,50) to (104,47) pans by (4,-3).
        QPoint moved = at - drag_from_;
        drag_from_ = at;
        pan_by(moved.x(), moved.y());
        return;
    }
    hover(at);
    QString tip = tip_at(at);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
}

void TrackMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
    }
    QWidget::mouseReleaseEvent(event);
}

void TrackMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        fit();
}

void TrackMapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoom_by(kKeyZoomSteps);
            break;
        case Qt::Key_Minus:
            zoom_by(-kKeyZoomSteps);
            break;
        case Qt::Key_Left:
            // The left arrow pans as dragging the map 64 pixels to the right would; the other
            // arrows follow the same sign.
            pan_by(kKeyPanPixels, 0);
            break;
        case Qt::Key_Right:
            pan_by(-kKeyPanPixels, 0);
            break;
        case Qt::Key_Up:
            pan_by(0, kKeyPanPixels);
            break;
        case Qt::Key_Down:
            pan_by(0, -kKeyPanPixels);
            break;
        case Qt::Key_Home:
            fit();
            break;
        default:
            // Other keys go to QWidget so they can reach the parent.
            QWidget::keyPressEvent(event);
    }
}

void TrackMapView::leaveEvent(QEvent* event) {
    // Reported only when the pointer was on the track.
    if (hovered_ >= 0) {
        hovered_ = -1;
        update();
        emit point_hovered(-1, -1);
    }
    QWidget::leaveEvent(event);
}

void TrackMapView::hover(QPoint position) {
    if (building_)
        return;
    ensure_built();
    // -1 when no point lies within the reach, which clears the hover.
    long point =
        scene_ ? scene_->nearest_point(view_, position.x(), position.y(), kHoverReach) : -1;
    if (point == hovered_)
        return;
    hovered_ = point;
    update();
    if (point < 0) {
        emit point_hovered(-1, -1);
        return;
    }
    auto index = static_cast<std::size_t>(point);
    // The point's elapsed seconds and distance from the scene's track arrays go to the chart.
    emit point_hovered(scene_->track().seconds[index], scene_->track().distance[index]);
}

QString TrackMapView::tip_at(QPoint position) {
    if (building_)
        return {};
    ensure_built();
    if (!scene_ || !track_)
        return {};
    // Found with the same reach as hover, so a tip shows just where a point is hovered.
    long point = scene_->nearest_point(view_, position.x(), position.y(), kHoverReach);
    if (point < 0)
        return {};
    return QString::fromStdString(
        map_point_text(*scene_, *track_, static_cast<std::size_t>(point)));
}

bool TrackMapView::event(QEvent* event) {
    // A change made while hidden only marked the data dirty, so the build starts as the view
    // appears.
    if (event->type() == QEvent::Show && dirty_)
        start_build();
    return QWidget::event(event);
}

}  // namespace kestrun
