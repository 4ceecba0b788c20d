#pragma once

#include <QPoint>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "chart/chart_options.h"
#include "chart/map_colour.h"
#include "chart/map_scene.h"
#include "chart/map_view.h"
#include "chart/ui/paint/tile_image_layer.h"
#include "settings/map_settings.h"
#include "workout/workout.h"

class QMenu;

namespace kestrun {

class Prompter;

// The track of the loaded workout on a map of our own: tiles from the cache when there are any,
// else a plain background with a light grid; the track coloured by speed (pace), heart rate or
// in one colour; start, finish and lap marks, a legend and a scale bar. The wheel and +/- zoom,
// dragging and the arrow keys pan, Home or a double click fit the whole track again. Hovering
// the track shows the point's figures and reports its moment, so the chart can mark it; the
// chart's moment can be marked here in turn. The map data is made when the map is first shown
// after a change, so a hidden map costs nothing; a large track's data is made on a thread of its
// own, so that selecting a workout never waits for the map (it is drawn once the data is there).
class TrackMapView : public QWidget {
    Q_OBJECT

public:
    // Without a prompter the map cannot be exported.
    explicit TrackMapView(Prompter* prompter, QWidget* parent = nullptr);
    ~TrackMapView() override;

    // The workout to show; both stay owned by the caller, who calls this again (or with nulls)
    // before either changes or goes away.
    void set_workout(const Workout* workout, const TrackLog* track);
    void clear() { set_workout(nullptr, nullptr); }

    MapColouring colouring() const { return static_cast<MapColouring>(settings_.colouring); }
    // Applies and stores the choice in the settings.
    void set_colouring(MapColouring colouring);
    // Takes the settings again (after the Options dialog or a reload): colouring, tile source.
    void reload_settings();
    void refresh_language();
    // Missing and old tiles of the view are asked for here (null: the cache alone is used).
    void set_tile_requester(TileRequester* requester);
    // A tile's file changed: it is read again and the map drawn again.
    void tile_arrived(const TileId& tile);
    // The cache folder the tiles are read from (tile_cache_folder() by default).
    void set_tile_root(const std::string& root);
    // Where the tile module is (beside the program or in its library folder by default).
    void set_tile_module(const std::string& path);

    // Makes the map data now, or waits for the background build to end.
    void ensure_built();
    bool built() const { return !dirty_ && !building_; }
    const MapScene* scene() const { return scene_.get(); }
    const MapViewport& viewport() const { return view_; }
    // Shows the whole track again.
    void fit();
    void zoom_by(double steps);
    void pan_by(double dx, double dy);

    // Marks the point reached at `seconds` of elapsed time (the chart's cursor); negative clears.
    void mark_seconds(double seconds);
    // The same for a place on the chart's x axis: elapsed seconds or distance in the user's unit.
    void mark_x(ChartXAxis axis, double x);
    long marked_point() const { return marked_; }
    // The hover text at a point of the widget; empty away from the track.
    QString tip_at(QPoint position);

    // 0 written, -1 cancelled, -2 the file could not be written (the user was told).
    int export_png();
    int export_svg();
    QImage render_image(QSize size);
    std::string render_svg(QSize size);
    QMenu* build_context_menu();

signals:
    // The pointer is over the track at the point reached at `seconds` of elapsed time and
    // `distance` (the user's unit); both negative when it left the track.
    void point_hovered(double seconds, double distance);
    void colouring_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void invalidate();
    // Starts making the data: on a thread for a large track, at once for a small one.
    void start_build();
    // Ends a background build that is no longer wanted and drops what it made.
    void stop_build();
    // Takes the background build's scene once it is done.
    void take_built_scene();
    // The view, the description and the marks of a scene that has just been made.
    void scene_ready(std::string description);
    // The tile source and, when the settings allow it, the downloads.
    void apply_tile_settings();
    void set_view(const MapViewport& view);
    void hover(QPoint position);
    QSize export_size() const;

    Prompter* prompter_;
    const Workout* workout_ = nullptr;
    const TrackLog* track_ = nullptr;
    MapSettings settings_;
    bool dirty_ = true;
    std::unique_ptr<MapScene> scene_;
    bool building_ = false;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex built_mutex_;
    std::unique_ptr<MapScene> built_scene_;  // the worker's result, taken on the main thread
    double pending_mark_ = -1;               // a chart moment that came before the data
    ChartXAxis pending_axis_ = ChartXAxis::Time;
    MapViewport view_;
    bool fitted_ = true;  // the view follows the size until the user moves it
    long marked_ = -1;
    long hovered_ = -1;
    bool dragging_ = false;
    QPoint drag_from_;
    TileImageCache tiles_;
    TileSource tile_source_;
    std::string tile_module_;
    std::unique_ptr<TileRequester> downloads_;  // made when the settings turn downloads on
};

}  // namespace kestrun
