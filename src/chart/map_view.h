#pragma once

#include <vector>

#include "chart/map_projection.h"

// Which part of the world a map of a given size shows: its centre and a fractional zoom.
namespace kestrun {

inline constexpr double kMapMinZoom = 1.0;
inline constexpr double kMapMaxZoom = 20.0;
// Pixels kept free around a fitted track.
inline constexpr double kMapFitMargin = 24.0;

struct WorldBounds {
    double min_x = 1;
    double min_y = 1;
    double max_x = 0;
    double max_y = 0;

    bool empty() const { return min_x > max_x; }
    void add(WorldPoint p);
};

struct MapViewport {
    WorldPoint center{0.5, 0.5};
    double zoom = kMapMinZoom;
    double width = 0;
    double height = 0;

    double scale() const { return world_scale(zoom); }
    WorldPoint to_screen(WorldPoint world) const;
    WorldPoint to_world(double x, double y) const;
    // The part of the world in view.
    WorldBounds visible() const;
};

// The view of a `width` x `height` map that shows all of `bounds` as large as it fits, within
// the margin and the zoom limits; a single point shows at the closest zoom.
MapViewport fit_bounds(const WorldBounds& bounds, double width, double height);

// Zoomed by `steps` (1 doubles the scale) around the screen point, which keeps its place.
MapViewport zoomed(const MapViewport& view, double steps, double x, double y);
// Moved so that the content follows the pointer by (dx, dy) pixels.
MapViewport panned(const MapViewport& view, double dx, double dy);

// A tile of the view and where it is drawn.
struct VisibleTile {
    TileId tile;
    double x = 0;
    double y = 0;
    double size = 0;
};

// The tiles that cover the view, at the tile zoom nearest the view's zoom; tiles off the world's
// edge are left out.
std::vector<VisibleTile> visible_tiles(const MapViewport& view);

}  // namespace kestrun
