#pragma once

#include <string>

#include "chart/chart_canvas.h"
#include "chart/map_scene.h"
#include "chart/map_view.h"

// The map picture: a plain background with a light grid on the tile edges (or the tiles there
// are), the track coloured as the scene says, start, finish and lap marks, the legend and the
// scale bar. The window, the PNG and SVG exports and the command line all draw it this way.
namespace kestrun {

namespace map_colors {
inline constexpr ChartColor kBackground{242, 239, 233};
inline constexpr ChartColor kGrid{222, 218, 210};
inline constexpr ChartColor kText{40, 40, 40};
inline constexpr ChartColor kPanel{255, 255, 255};
inline constexpr ChartColor kStart{40, 160, 60};
inline constexpr ChartColor kFinish{200, 30, 30};
inline constexpr ChartColor kLap{255, 255, 255};
inline constexpr ChartColor kOutline{50, 50, 50};
inline constexpr ChartColor kMark{20, 20, 20};
}  // namespace map_colors

inline constexpr double kMapLineWidth = 3.0;

// Draws the tiles of the background; the map asks for each tile in view.
class MapTileLayer {
public:
    virtual ~MapTileLayer() = default;
    // Draws the tile at its place; false when the tile is not at hand (the grid stays there).
    virtual bool draw_tile(const VisibleTile& tile) = 0;
    // The credit the tiles' source asks for, shown when a tile was drawn.
    virtual std::string attribution() const = 0;
};

struct MapDrawOptions {
    MapTileLayer* tiles = nullptr;
    long marked_point = -1;  // a map point drawn as the cursor's mark
};

void draw_map(const MapScene& scene, const MapViewport& view, ChartCanvas& canvas,
              const MapDrawOptions& options = {});

// Only the track's line, as drawn by draw_map (the benchmark draws this part alone as well).
void draw_map_track(const MapScene& scene, const MapViewport& view, ChartCanvas& canvas);

}  // namespace kestrun
