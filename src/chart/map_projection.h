#pragma once

#include <cstdint>

// Web Mercator, as slippy-map tiles use it: the world is the unit square, x growing east from
// the antimeridian and y growing south from the northern edge at about 85.05°. At zoom z the
// square is 256 x 2^z pixels wide and cut into 2^z x 2^z tiles.
namespace kestrun {

// The latitude at which the square ends (the square's projection cuts the poles off).
inline constexpr double kMercatorMaxLatitude = 85.0511287798066;
inline constexpr double kTilePixels = 256.0;
inline constexpr int kMaxTileZoom = 19;

struct WorldPoint {
    double x = 0;  // 0 at 180° W, 1 at 180° E
    double y = 0;  // 0 at the northern edge, 1 at the southern edge
};

struct GeoPoint {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
};

struct TileId {
    int zoom = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileId&) const = default;
};

// Latitudes beyond the square's edge are clamped to it.
WorldPoint project(GeoPoint point);
GeoPoint unproject(WorldPoint point);

// Projects the latitudes of a track, one after the other. Points of a track lie close together,
// so each y comes from its anchor's y by a short Taylor series (third-order error below 1e-11
// of the world, a hundredth of a pixel at zoom 20) instead of a logarithm and a tangent.
class LatitudeProjector {
public:
    double y(double latitude);

private:
    bool anchored_ = false;
    double anchor_ = 0;  // degrees
    double y0_ = 0;
    double slope_ = 0;  // dy per radian
    double bend_ = 0;   // half the second derivative per radian squared
};

// The tile holding the point at `zoom`; points on the far edges fall into the last tile.
TileId tile_of(GeoPoint point, int zoom);

// Ground metres per pixel at `latitude` for a map drawn at the (fractional) zoom.
double metres_per_pixel(double latitude, double zoom);

// Pixels per world unit at the zoom: 256 x 2^zoom.
double world_scale(double zoom);

}  // namespace kestrun
