/*
 * Paints a map scene with the generic map drawing code, through a QPainter wrapped as a chart
 * canvas and, when both a tile cache and a source are given, a tile layer; render_map_image uses
 * the same path to paint into a white image fitted to the whole track's bounds.
 */
#include "chart/ui/paint/map_painting.h"

#include <QPainter>

#include "chart/ui/paint/painter_canvas.h"

namespace kestrun {

void paint_map(QPainter& painter, const MapScene& scene, const MapViewport& view,
               TileImageCache* tiles, const TileSource* source, long marked_point) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    PainterCanvas canvas(painter);
    MapDrawOptions options;
    options.marked_point = marked_point;
    if (tiles && source) {
        // The layer exists only inside this branch, so options.tiles points to it only while
        // draw_map runs.
        TileImageLayer layer(painter, *tiles, *source);
        options.tiles = &layer;
        draw_map(scene, view, canvas, options);
    } else {
        draw_map(scene, view, canvas, options);
    }
}

QImage render_map_image(const MapScene& scene, QSize size, const QFont& font, TileImageCache* tiles,
                        const TileSource* source) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    MapViewport view = fit_bounds(scene.track().bounds, size.width(), size.height());
    paint_map(painter, scene, view, tiles, source);
    return image;
}

}  // namespace kestrun
