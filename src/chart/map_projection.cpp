/*
 * Implements Web Mercator. project and unproject convert between degrees and the unit-square
 * world, tile_of and the scale functions relate that square to tiles and pixels at a zoom, and
 * LatitudeProjector gives y values for nearby latitudes cheaply. The projector keeps its anchor
 * between calls, so one projector serves one run of points.
 */
#include "chart/map_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrun {
namespace {

// The equator's length on the sphere Web Mercator uses (radius 6,378,137 m).
constexpr double kEquatorMetres = 2 * std::numbers::pi * 6378137.0;

}  // namespace

WorldPoint project(GeoPoint point) {
    // Clamping keeps the tangent and its logarithm finite at the poles.
    double latitude = std::clamp(point.latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
    double phi = latitude * std::numbers::pi / 180.0;
    WorldPoint world;
    world.x = (point.longitude + 180.0) / 360.0;
    world.y = 0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi);
    return world;
}

GeoPoint unproject(WorldPoint point) {
    GeoPoint geo;
    geo.longitude = point.x * 360.0 - 180.0;
    double n = std::numbers::pi * (1 - 2 * point.y);
    // Inverse of project: a y of 0 gives about 85.05° N, and 0.5 gives the equator.
    geo.latitude = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return geo;
}

double LatitudeProjector::y(double latitude) {
    // Beyond a hundredth of a degree (1.1 km) from the anchor, a new anchor.
    constexpr double kReach = 0.01;
    latitude = std::clamp(latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
    // The first call, or a latitude more than kReach from the anchor, sets a new anchor and
    // returns that latitude's exact y.
    if (!anchored_ || std::fabs(latitude - anchor_) > kReach) {
        anchored_ = true;
        anchor_ = latitude;
        y0_ = project({latitude, 0}).y;
        double phi = latitude * std::numbers::pi / 180.0;
        double secant = 1 / std::cos(phi);
        // dy/dφ is −sec φ / 2π, negative because y grows southward. The second derivative is −sec
        // φ tan φ / 2π, so half of it is 0.5 × slope × tan φ.
        slope_ = -secant / (2 * std::numbers::pi);
        bend_ = 0.5 * slope_ * std::tan(phi);
        return y0_;
    }
    double d = (latitude - anchor_) * std::numbers::pi / 180.0;
    // y0 + slope·d + bend·d², written in nested form.
    return y0_ + d * (slope_ + d * bend_);
}

TileId tile_of(GeoPoint point, int zoom) {
    WorldPoint world = project(point);
    int tiles = 1 << zoom;
    auto index = [tiles](double v) {
        // Clamping puts x or y equal to 1, the far edges, into the last tile.
        return std::clamp(static_cast<int>(std::floor(v * tiles)), 0, tiles - 1);
    };
    return {zoom, index(world.x), index(world.y)};
}

double metres_per_pixel(double latitude, double zoom) {
    // At zoom 0 on the equator, this is about 40,075 km / 256 ≈ 156.5 km per pixel, halving with
    // each zoom level.
    return kEquatorMetres * std::cos(latitude * std::numbers::pi / 180.0) / world_scale(zoom);
}

double world_scale(double zoom) {
    return kTilePixels * std::exp2(zoom);
}

}  // namespace kestrun
