/*
 * Tests the Mercator projection into a world square running from 0 to 1, along with slippy-map
 * tile numbers, ground resolution, and MapViewport's fitting, zooming, panning and tile listing.
 * Geographic points go through project into world coordinates. A viewport then maps those
 * coordinates to screen pixels with to_screen and back with to_world.
 */
#include "chart/map_projection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/map_view.h"

namespace kestrun {
namespace {

// At zoom 1, the point 0, 0 projects to x = 0.5 × 2 = 1 and so lands in tile 1, 1, not 0, 0. At
// zoom 3, longitude 180 gives x = 8, one past the last tile, so it is clamped to 7.
TEST(MapProjection, TileNumbersOfKnownPlaces) {
    const struct {
        GeoPoint place;
        int zoom;
        int x;
        int y;
    } cases[] = {
        {{52.52, 13.405}, 12, 2200, 1343},         // Berlin
        {{51.5074, -0.1278}, 10, 511, 340},        // London, west of Greenwich
        {{-33.8688, 151.2093}, 15, 30147, 19663},  // Sydney, south and east
        {{40.7128, -74.0060}, 16, 19295, 24640},   // New York
        {{0, 0}, 0, 0, 0},
        {{0, 0}, 1, 1, 1},
        // The square's corners and beyond: clamped into the first and last tiles.
        {{89.9, -180}, 3, 0, 0},
        {{-89.9, 180}, 3, 7, 7},
    };
    for (const auto& c : cases) {
        TileId tile = tile_of(c.place, c.zoom);
        EXPECT_EQ(tile, (TileId{c.zoom, c.x, c.y}))
            << c.place.latitude << ", " << c.place.longitude << " at " << c.zoom;
    }
}

// The northern edge at kMercatorMaxLatitude projects to y = 0, so y grows southward. A round trip
// through project and unproject must return within 1e-9 degrees.
TEST(MapProjection, WorldSquareAndRoundTrip) {
    WorldPoint centre = project({0, 0});
    EXPECT_DOUBLE_EQ(centre.x, 0.5);
    EXPECT_NEAR(centre.y, 0.5, 1e-15);
    EXPECT_NEAR(project({kMercatorMaxLatitude, -180}).y, 0.0, 1e-12);
    EXPECT_NEAR(project({-kMercatorMaxLatitude, 180}).x, 1.0, 1e-15);
    for (GeoPoint p :
         {GeoPoint{47.123456, 8.654321}, GeoPoint{-54.8, -68.3}, GeoPoint{78.22, 15.65}}) {
        GeoPoint back = unproject(project(p));
        EXPECT_NEAR(back.latitude, p.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, p.longitude, 1e-9);
    }
}

TEST(MapProjection, TrackLatitudesProjectAsTheFormulaDoes) {
    // Small steps, a jump across the world and back, and the edge of the square.
    LatitudeProjector projector;
    double latitude = 46.5;
    for (int i = 0; i < 20000; ++i) {
        latitude += (i % 7 - 3) * 1.3e-5 + (i % 1000 == 0 ? 0.004 : 0);
        if (i == 10000)
            latitude = -33.9;
        if (i == 15000)
            latitude = 86.0;
        ASSERT_NEAR(projector.y(latitude), project({latitude, 0}).y, 1e-11) << i;
    }
}

TEST(MapProjection, GroundResolution) {
    // The resolution shrinks with the cosine of the latitude and halves with each zoom level, and
    // fractional zooms are accepted: at 60° and zoom 1.5 it is the equator value / 2 / 2^1.5.
    EXPECT_NEAR(metres_per_pixel(0, 0), 156543.034, 1e-3);
    EXPECT_NEAR(metres_per_pixel(52.52, 15), 2.90692, 1e-5);
    EXPECT_NEAR(metres_per_pixel(60, 1.5), metres_per_pixel(0, 0) / 2 / std::exp2(1.5), 1e-6);
}

TEST(MapView, FitShowsTheWholeTrackWithinTheMargin) {
    WorldBounds bounds;
    bounds.add(project({47.40, 8.50}));
    bounds.add(project({47.45, 8.60}));
    MapViewport view = fit_bounds(bounds, 800, 600);
    WorldPoint a = view.to_screen({bounds.min_x, bounds.min_y});
    WorldPoint b = view.to_screen({bounds.max_x, bounds.max_y});
    EXPECT_GE(a.x, kMapFitMargin - 1e-6);
    EXPECT_GE(a.y, kMapFitMargin - 1e-6);
    EXPECT_LE(b.x, 800 - kMapFitMargin + 1e-6);
    EXPECT_LE(b.y, 600 - kMapFitMargin + 1e-6);
    // One side fills the room exactly: the track is as large as it fits.
    EXPECT_TRUE(std::abs(b.x - a.x - (800 - 2 * kMapFitMargin)) < 1e-6 ||
                std::abs(b.y - a.y - (600 - 2 * kMapFitMargin)) < 1e-6);

    // A single point has no extent, so the fit goes to the maximum zoom and centres the point in
    // the 800 × 600 view.
    WorldBounds one;
    one.add(project({47.4, 8.5}));
    MapViewport close = fit_bounds(one, 800, 600);
    EXPECT_EQ(close.zoom, kMapMaxZoom);
    WorldPoint centre = close.to_screen(project({47.4, 8.5}));
    EXPECT_NEAR(centre.x, 400, 1e-6);
    EXPECT_NEAR(centre.y, 300, 1e-6);
}

TEST(MapView, ZoomKeepsThePointUnderThePointerAndPanFollowsIt) {
    MapViewport view = fit_bounds(
        [] {
            WorldBounds b;
            b.add(project({47.40, 8.50}));
            b.add(project({47.45, 8.60}));
            return b;
        }(),
        800, 600);
    WorldPoint under = view.to_world(123, 456);
    // Zooming by 1.5 around pixel 123, 456 must keep the world point that was under that pixel in
    // the same place. Zooming too far either way is clamped to kMapMaxZoom and kMapMinZoom.
    MapViewport in = zoomed(view, 1.5, 123, 456);
    EXPECT_DOUBLE_EQ(in.zoom, view.zoom + 1.5);
    WorldPoint still = in.to_screen(under);
    EXPECT_NEAR(still.x, 123, 1e-6);
    EXPECT_NEAR(still.y, 456, 1e-6);
    EXPECT_EQ(zoomed(view, 100, 0, 0).zoom, kMapMaxZoom);
    EXPECT_EQ(zoomed(view, -100, 0, 0).zoom, kMapMinZoom);

    // Panning by 30, -20 moves the content with it, so the point that was at 123, 456 ends at 153,
    // 436.
    MapViewport moved = panned(in, 30, -20);
    WorldPoint followed = moved.to_screen(under);
    EXPECT_NEAR(followed.x, 153, 1e-6);
    EXPECT_NEAR(followed.y, 436, 1e-6);
}

TEST(MapView, VisibleTilesCoverTheViewAtTheNearestZoom) {
    MapViewport view;
    view.center = project({52.52, 13.405});
    // Zoom 12.4 is drawn with zoom-12 tiles stretched by 2^0.4, about 338 pixels each. Together
    // they must reach past every edge of the 800 × 600 view and include the Berlin tile.
    view.zoom = 12.4;
    view.width = 800;
    view.height = 600;
    std::vector<VisibleTile> tiles = visible_tiles(view);
    ASSERT_FALSE(tiles.empty());
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    bool berlin = false;
    for (const VisibleTile& t : tiles) {
        EXPECT_EQ(t.tile.zoom, 12);
        EXPECT_NEAR(t.size, 256 * std::exp2(0.4), 1e-9);
        left = std::min(left, t.x);
        top = std::min(top, t.y);
        right = std::max(right, t.x + t.size);
        bottom = std::max(bottom, t.y + t.size);
        berlin = berlin || (t.tile == TileId{12, 2200, 1343});
    }
    EXPECT_LE(left, 0);
    EXPECT_LE(top, 0);
    EXPECT_GE(right, 800);
    EXPECT_GE(bottom, 600);
    EXPECT_TRUE(berlin);

    // The whole world at zoom 1 in a large window: only the four tiles there are.
    view.center = {0.5, 0.5};
    view.zoom = 1;
    view.width = 2000;
    view.height = 2000;
    // At zoom 1 the world is 512 pixels across, smaller than the window, yet only its 2 × 2 tiles
    // are listed and none is repeated.
    EXPECT_EQ(visible_tiles(view).size(), 4u);
}

}  // namespace
}  // namespace kestrun
