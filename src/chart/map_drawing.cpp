/*
 * Paints the map in layers, each drawn over the one before: the background with its tiles or grid,
 * the coloured track, the start, finish and lap marks, the cursor's mark, then the legend and
 * scale bar. The track is drawn from the scene's level for the view's zoom, as polylines of equal
 * colour step, leaving out segments wholly outside the view. An empty scene gets only the
 * background.
 */
#include "chart/map_drawing.h"

#include <algorithm>
#include <cmath>

#include "chart/map_layout.h"
#include "platform/text_format.h"

namespace kestrun {
namespace {

// Where a screen point lies against the view, as bits: left, right, above, below. A line whose
// ends share a bit is wholly out of sight.
int outcode(WorldPoint p, double width, double height) {
    // Points up to two line widths beyond an edge count as inside, so a thick line that just
    // crosses the edge is not dropped.
    constexpr double kSlack = 2 * kMapLineWidth;
    return (p.x < -kSlack ? 1 : 0) | (p.x > width + kSlack ? 2 : 0) | (p.y < -kSlack ? 4 : 0) |
           (p.y > height + kSlack ? 8 : 0);
}

void draw_background(const MapViewport& view, ChartCanvas& canvas, MapTileLayer* tiles) {
    canvas.fill_rect(0, 0, view.width, view.height, map_colors::kBackground);
    // A tile the layer does not draw gets grid lines on its top and left edges. The credit appears
    // only if at least one tile was drawn.
    bool drawn = false;
    ChartPen grid{map_colors::kGrid, 1.0, false};
    for (const VisibleTile& tile : visible_tiles(view)) {
        if (tiles && tiles->draw_tile(tile)) {
            drawn = true;
            continue;
        }
        canvas.line(tile.x, tile.y, tile.x + tile.size, tile.y, grid);
        canvas.line(tile.x, tile.y, tile.x, tile.y + tile.size, grid);
    }
    if (drawn) {
        std::string credit = tiles->attribution();
        double w = canvas.text_width(credit) + 8;
        double h = canvas.text_height();
        // The credit sits in a panel in the bottom-right corner, 8 px wider than its text, with
        // the text right-aligned 4 px from the edge.
        canvas.fill_rect(view.width - w, view.height - h, w, h, map_colors::kPanel);
        canvas.text(view.width - 4, view.height - h, credit, map_colors::kText, TextAlign::Right);
    }
}

void draw_marks(const MapScene& scene, const MapViewport& view, ChartCanvas& canvas) {
    const MapTrack& track = scene.track();
    double h = canvas.text_height();
    for (std::size_t lap = 0; lap < track.lap_ends.size(); ++lap) {
        // lap_ends holds point indices into the track.
        WorldPoint p = view.to_screen(track.points[track.lap_ends[lap]]);
        std::string number = format_text("%zu", lap + 1);
        // The disc is at least 0.6 of a line high in radius and grows to fit wider numbers.
        double radius = std::max(h * 0.6, canvas.text_width(number) / 2 + 3);
        canvas.disc(p.x, p.y, radius, map_colors::kLap, map_colors::kOutline);
        canvas.text(p.x, p.y - h / 2, number, map_colors::kText, TextAlign::Center);
    }
    // front() and back() need points; draw_map calls this only once scene.empty() is false.
    WorldPoint start = view.to_screen(track.points.front());
    WorldPoint finish = view.to_screen(track.points.back());
    canvas.disc(finish.x, finish.y, 6, map_colors::kFinish, map_colors::kOutline);
    // The start is drawn last, so it lies on top where start and finish meet.
    canvas.disc(start.x, start.y, 6, map_colors::kStart, map_colors::kOutline);
}

void draw_legend(const MapScene& scene, const MapViewport& view, ChartCanvas& canvas) {
    std::vector<MapLegendEntry> rows = map_legend(scene.colours());
    if (rows.empty())
        return;
    std::string title = map_legend_title(scene.colours());
    double h = canvas.text_height();
    double swatch = h * 0.8;
    double width = canvas.text_width(title);
    for (const MapLegendEntry& row : rows)
        width = std::max(width, swatch + 6 + canvas.text_width(row.text));
    width += 12;
    // One line for the title and one per row, plus 8 px of padding.
    double height = h * static_cast<double>(rows.size() + 1) + 8;
    double left = view.width - width - 8;
    double top = 8;
    canvas.fill_rect(left, top, width, height, map_colors::kPanel);
    canvas.text(left + 6, top + 4, title, map_colors::kText, TextAlign::Left);
    // The highest value on top, as on a thermometer.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are read back to front, so the highest step is drawn at the top.
        const MapLegendEntry& row = rows[rows.size() - 1 - i];
        double y = top + 4 + h * static_cast<double>(i + 1);
        canvas.fill_rect(left + 6, y + (h - swatch) / 2, swatch, swatch, row.colour);
        canvas.text(left + 12 + swatch, y, row.text, map_colors::kText, TextAlign::Left);
    }
}

void draw_scale_bar(const MapScene& scene, const MapViewport& view, ChartCanvas& canvas) {
    // The bar may use a quarter of the view's width, but at least 40 px.
    MapScaleBar bar = map_scale_bar(view, scene.track().units, std::max(40.0, view.width / 4));
    double h = canvas.text_height();
    double left = 10;
    double base = view.height - 10;
    // The panel fits whichever is wider, the bar or its text.
    double width = std::max(bar.pixels, canvas.text_width(bar.text)) + 8;
    canvas.fill_rect(left - 4, base - h - 8, width, h + 12, map_colors::kPanel);
    ChartPen pen{map_colors::kText, 2.0, false};
    canvas.line(left, base, left + bar.pixels, base, pen);
    canvas.line(left, base - 5, left, base, pen);
    canvas.line(left + bar.pixels, base - 5, left + bar.pixels, base, pen);
    canvas.text(left, base - h - 4, bar.text, map_colors::kText, TextAlign::Left);
}

}  // namespace

void draw_map_track(const MapScene& scene, const MapViewport& view, ChartCanvas& canvas) {
    const MapTrack& track = scene.track();
    const MapLevel& level = scene.level_for(view.zoom);
    const bool plain = scene.colours().plain();
    std::vector<ChartPoint> run;
    // -2 means no run has been started, since every real step (-1 for plain, 0 to 7) differs from
    // it.
    int run_step = -2;
    auto flush = [&] {
        if (run.size() >= 2)
            canvas.polyline(run, {map_step_colour(run_step), kMapLineWidth, false});
        run.clear();
    };
    WorldPoint previous{};
    int previous_code = 0;
    for (std::size_t k = 0; k < level.kept.size(); ++k) {
        uint32_t index = level.kept[k];
        WorldPoint p = view.to_screen(track.points[index]);
        int code = outcode(p, view.width, view.height);
        // The segment from the previous point is drawn only when there is a previous point, this
        // point does not start a break, and the two ends do not lie beyond the same edge.
        bool joined = k > 0 && !track.breaks[index] && (previous_code & code) == 0;
        int step = plain ? -1 : level.steps[k];
        if (!joined) {
            flush();
        } else {
            // A new run begins at the previous point, so runs of different colours meet without a
            // gap. For example, steps 3, 3, 4 on p1 to p3 give the run p0, p1, p2 in step 3, then
            // p2, p3 in step 4; each segment takes its end point's step.
            if (run.empty() || step != run_step) {
                flush();
                run_step = step;
                run.push_back({previous.x, previous.y});
            }
            run.push_back({p.x, p.y});
        }
        previous = p;
        previous_code = code;
    }
    // Draws the run that is still open after the last point.
    flush();
}

void draw_map(const MapScene& scene, const MapViewport& view, ChartCanvas& canvas,
              const MapDrawOptions& options) {
    draw_background(view, canvas, options.tiles);
    if (scene.empty())
        return;
    draw_map_track(scene, view, canvas);
    draw_marks(scene, view, canvas);
    // A negative marked point means no mark; an index past the track's end is ignored too.
    if (options.marked_point >= 0 &&
        static_cast<std::size_t>(options.marked_point) < scene.track().size()) {
        WorldPoint p = view.to_screen(scene.track().points[options.marked_point]);
        // A white disc with a dark outline, then a small dark dot in its centre.
        canvas.disc(p.x, p.y, 7, map_colors::kPanel, map_colors::kMark);
        canvas.disc(p.x, p.y, 3, map_colors::kMark, map_colors::kMark);
    }
    draw_legend(scene, view, canvas);
    draw_scale_bar(scene, view, canvas);
}

}  // namespace kestrun
