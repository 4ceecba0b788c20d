#pragma once

namespace kestrun {

class ChartView;
class TrackMapView;

// Makes the chart and the map of one workout mark the same moment: the chart's cursor marks its
// point on the map, and the point under the map's pointer draws the chart's cursor, on the time
// or the distance axis, whichever the chart shows. The link ends with either widget.
void link_chart_and_map(ChartView* chart, TrackMapView* map);

}  // namespace kestrun
