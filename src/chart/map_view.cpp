/*
 * Converts between world coordinates and screen pixels for a centred, zoomed viewport. It derives
 * new viewports by fitting bounds, zooming about a screen point and panning. visible_tiles walks
 * the visible world rectangle and lists the tile grid cells at the nearest whole zoom, each with
 * its screen placement.
 */
#include "chart/map_view.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

// The default bounds have min above max, so the first add sets all four edges to that point.
void WorldBounds::add(WorldPoint p) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
}

WorldPoint MapViewport::to_screen(WorldPoint world) const {
    double s = scale();
    return {(world.x - center.x) * s + width / 2, (world.y - center.y) * s + height / 2};
}

WorldPoint MapViewport::to_world(double x, double y) const {
    double s = scale();
    // The exact inverse of to_screen: the screen centre maps back to `center`.
    return {center.x + (x - width / 2) / s, center.y + (y - height / 2) / s};
}

WorldBounds MapViewport::visible() const {
    WorldBounds bounds;
    bounds.add(to_world(0, 0));
    bounds.add(to_world(width, height));
    return bounds;
}

MapViewport fit_bounds(const WorldBounds& bounds, double width, double height) {
    MapViewport view;
    view.width = width;
    view.height = height;
    if (bounds.empty())
        return view;
    view.center = {(bounds.min_x + bounds.max_x) / 2, (bounds.min_y + bounds.max_y) / 2};
    // Room is kept at one pixel or more so the logarithm stays finite on a map smaller than its
    // margins.
    double room_x = std::max(1.0, width - 2 * kMapFitMargin);
    double room_y = std::max(1.0, height - 2 * kMapFitMargin);
    double span_x = bounds.max_x - bounds.min_x;
    double span_y = bounds.max_y - bounds.min_y;
    // A single point has no span on either axis and leaves the zoom at the maximum.
    double zoom = kMapMaxZoom;
    if (span_x > 0)
        zoom = std::min(zoom, std::log2(room_x / (span_x * kTilePixels)));
    if (span_y > 0)
        zoom = std::min(zoom, std::log2(room_y / (span_y * kTilePixels)));
    view.zoom = std::clamp(zoom, kMapMinZoom, kMapMaxZoom);
    return view;
}

MapViewport zoomed(const MapViewport& view, double steps, double x, double y) {
    MapViewport result = view;
    result.zoom = std::clamp(view.zoom + steps, kMapMinZoom, kMapMaxZoom);
    // The world point under (x, y) stays there.
    WorldPoint anchor = view.to_world(x, y);
    // The new centre is solved from the new scale so that to_world of (x, y) under the result
    // gives `anchor` again.
    double s = result.scale();
    result.center = {anchor.x - (x - view.width / 2) / s, anchor.y - (y - view.height / 2) / s};
    return result;
}

MapViewport panned(const MapViewport& view, double dx, double dy) {
    MapViewport result = view;
    double s = view.scale();
    // Dragging right moves the centre left; the centre stays within the world's unit square.
    result.center = {std::clamp(view.center.x - dx / s, 0.0, 1.0),
                     std::clamp(view.center.y - dy / s, 0.0, 1.0)};
    return result;
}

std::vector<VisibleTile> visible_tiles(const MapViewport& view) {
    std::vector<VisibleTile> tiles;
    int zoom = std::clamp(static_cast<int>(std::lround(view.zoom)), 0, kMaxTileZoom);
    int count = 1 << zoom;
    // Tiles of the rounded zoom are stretched by the remainder: at view zoom 12.4, tiles of zoom
    // 12 are drawn 2^0.4 (about 1.32) times their pixel size.
    double size = kTilePixels * std::exp2(view.zoom - zoom);
    WorldBounds visible = view.visible();
    int first_x = std::max(0, static_cast<int>(std::floor(visible.min_x * count)));
    int first_y = std::max(0, static_cast<int>(std::floor(visible.min_y * count)));
    // Cell indices are the floor of the coordinate times 2^zoom, clamped to the grid so that cells
    // past the world's edge are left out.
    int last_x = std::min(count - 1, static_cast<int>(std::floor(visible.max_x * count)));
    int last_y = std::min(count - 1, static_cast<int>(std::floor(visible.max_y * count)));
    for (int ty = first_y; ty <= last_y; ++ty) {
        for (int tx = first_x; tx <= last_x; ++tx) {
            WorldPoint corner =
                view.to_screen({static_cast<double>(tx) / count, static_cast<double>(ty) / count});
            tiles.push_back({{zoom, tx, ty}, corner.x, corner.y, size});
        }
    }
    return tiles;
}

}  // namespace kestrun
