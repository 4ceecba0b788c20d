/*
 * Both lambdas read the chart's current x axis at each event, so a change of axis needs no new
 * connection.
 */
#include "chart/ui/chart_map_link.h"

#include "chart/ui/chart_view.h"
#include "chart/ui/track_map_view.h"

namespace kestrun {

void link_chart_and_map(ChartView* chart, TrackMapView* map) {
    QObject::connect(chart, &ChartView::cursor_moved, map,
                     [chart, map](double x) { map->mark_x(chart->track_data().x_axis, x); });
    QObject::connect(
        map, &TrackMapView::point_hovered, chart, [chart](double seconds, double distance) {
            // A negative time, or a chart showing laps, hides the cursor.
            if (seconds < 0 || !chart->is_track_chart()) {
                chart->set_cursor(-1);
                return;
            }
            // The data must be current before its axis is read.
            chart->ensure_built();
            chart->set_cursor(chart->track_data().x_axis == ChartXAxis::Time ? seconds : distance);
        });
}

}  // namespace kestrun
