#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <string>

#include "chart/map_scene.h"
#include "chart/map_view.h"
#include "chart/ui/paint/tile_image_layer.h"

class QPainter;

namespace kestrun {

// The map with a painter onto the window or an image: the tiles the source has (none without a
// source), the track and its marks.
void paint_map(QPainter& painter, const MapScene& scene, const MapViewport& view,
               TileImageCache* tiles, const TileSource* source, long marked_point = -1);

// The map of the whole track fitted into a picture of `size`.
QImage render_map_image(const MapScene& scene, QSize size, const QFont& font, TileImageCache* tiles,
                        const TileSource* source);

}  // namespace kestrun
