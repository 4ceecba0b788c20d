/*
 * Builds and queries the map picture of one track. The constructor projects the track, computes
 * each point's simplification tolerance once, and then sets up the colours. level_for turns a
 * fractional zoom into a whole simplification level and caches, per level, the kept points and a
 * colour step for each line between them. nearest_point, point_at_seconds and point_at_distance
 * look up points in the projected track for the pointer and the chart.
 */
#include "chart/map_scene.h"

#include <algorithm>
#include <cmath>

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/formatting.h"
#include "workout/value_rules.h"

namespace kestrun {

// track_ is built before tolerances_ reads it because the members are declared in that order; the
// colours come last, in the body.
MapScene::MapScene(const TrackLog& track, const Workout* workout, const UnitSystem& units,
                   MapColouring colouring, bool pace, const std::atomic<bool>* stop)
    : track_(map_track(track, workout, units, stop)),
      tolerances_(simplification_tolerances(track_.points, track_.breaks, stop)) {
    set_colouring(track, colouring, pace);
}

void MapScene::set_colouring(const TrackLog& track, MapColouring colouring, bool pace) {
    colours_ = map_colour_scale(track_, track, colouring, pace);
    // Cached steps belong to the old colours, so each level is rebuilt on its next use, and
    // references handed out earlier by level_for no longer hold.
    levels_.clear();
}

const MapLevel& MapScene::level_for(double zoom) const {
    // Each whole level is worked out once: zooms 11.2 and 11.9 both give level 12 and share one
    // entry.
    int number = simplification_level(zoom);
    auto found = levels_.find(number);
    if (found != levels_.end())
        return found->second;
    MapLevel level;
    level.kept = simplified_points(tolerances_, number);
    level.steps.assign(level.kept.size(), -1);
    if (!colours_.plain()) {
        const std::vector<float>& values = colours_.values;
        // The line into kept[k] takes the mean of the points after kept[k-1] up to kept[k]. With
        // kept {0, 4, 9}, steps[1] averages points 1 to 4 and steps[2] points 5 to 9. NaN values
        // are left out, and a line with none keeps -1.
        for (std::size_t k = 1; k < level.kept.size(); ++k) {
            double sum = 0;
            std::size_t count = 0;
            for (uint32_t i = level.kept[k - 1] + 1; i <= level.kept[k]; ++i) {
                if (!std::isnan(values[i])) {
                    sum += values[i];
                    ++count;
                }
            }
            if (count > 0)
                level.steps[k] = static_cast<int8_t>(
                    colours_.step_of(static_cast<float>(sum / static_cast<double>(count))));
        }
    }
    // std::map nodes do not move, so the returned reference stays valid as other levels are added.
    return levels_.emplace(number, std::move(level)).first->second;
}

long MapScene::nearest_point(const MapViewport& view, double x, double y, double reach) const {
    if (empty())
        return -1;
    // The kept line runs within half a pixel of every point it stands for: find the nearest kept
    // line, then the nearest of the points it stands for.
    const MapLevel& level = level_for(view.zoom);
    WorldPoint cursor = view.to_world(x, y);
    // The search by kept line allows one pixel more than `reach`, since a point within reach may
    // lie up to half a pixel off its kept line.
    double world_reach = (reach + 1) / view.scale();
    double best = world_reach;
    long best_span = -1;
    for (std::size_t k = 0; k < level.kept.size(); ++k) {
        WorldPoint b = track_.points[level.kept[k]];
        // The first kept point and a point after a break have no line coming in, so the distance
        // is taken to the point alone.
        WorldPoint a =
            k > 0 && !track_.breaks[level.kept[k]] ? track_.points[level.kept[k - 1]] : b;
        double d = segment_distance(cursor, a, b);
        if (d < best) {
            best = d;
            best_span = static_cast<long>(k);
        }
    }
    if (best_span < 0)
        return -1;
    auto k = static_cast<std::size_t>(best_span);
    std::size_t first = k > 0 ? level.kept[k - 1] : level.kept[k];
    long nearest = -1;
    // The second pass measures real points against `reach` itself, so the result can still be -1;
    // `<=` lets a later point win a tie.
    best = reach / view.scale();
    for (std::size_t i = first; i <= level.kept[k]; ++i) {
        WorldPoint p = track_.points[i];
        double d = std::hypot(p.x - cursor.x, p.y - cursor.y);
        if (d <= best) {
            best = d;
            nearest = static_cast<long>(i);
        }
    }
    return nearest;
}

namespace {

// The last index whose value is at or below `value` in an ascending list; 0 before the first.
long last_at_or_below(const std::vector<float>& values, double value) {
    if (values.empty())
        return -1;
    // With values {0, 5, 10}, 7 stops before 10 at index 2 and gives 1; -3 stops at the start and
    // gives 0.
    auto after = std::upper_bound(values.begin(), values.end(), static_cast<float>(value));
    if (after == values.begin())
        return 0;
    return static_cast<long>(after - values.begin()) - 1;
}

}  // namespace

long MapScene::point_at_seconds(double seconds) const {
    return last_at_or_below(track_.seconds, seconds);
}

long MapScene::point_at_distance(double distance) const {
    return last_at_or_below(track_.distance, distance);
}

std::string map_point_text(const MapScene& scene, const TrackLog& track, std::size_t index) {
    const MapTrack& map = scene.track();
    const TrackPoint& point = track.at(map.source[index]);
    auto total = static_cast<long long>(map.seconds[index]);
    // For example, 3725 seconds reads 1:02:05; hours are not wrapped at a day.
    std::string time = format_text("%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    std::string clock = point_local_time(point, map.units.time_zone_offset);
    if (!clock.empty())
        time += " (" + clock + ")";
    std::string text = GetText(kStrTime) + ": " + time + "\n";
    text += GetText(kStrDistance) + ": " + format_text("%.2f ", map.distance[index]) +
            distance_unit_word(map.units);
    MapColourScale speed;  // the scale's values are not needed for one text
    speed.colouring = MapColouring::Speed;
    speed.pace = scene.colours().pace;
    speed.units = map.units;
    // The point's speed is scaled by 0.01 and by the unit's speed factor before map_value_text
    // writes it as speed or pace.
    float value = static_cast<float>(point.speed() * 0.01 * speed_factor(map.units));
    // Appended piece by piece: GCC 12 at -O3 misreads a literal prefixed to a temporary string
    // as an overlapping copy.
    text += '\n';
    text += GetText(speed.pace ? kStrPace : kStrSpeed);
    text += ": ";
    text += map_value_text(speed, value);
    if (is_valid_heart_rate(point.heart_rate())) {
        text += '\n';
        text += GetText(kStrHeartRate);
        text += ": ";
        text += format_text("%d ", point.heart_rate());
        text += GetText(kStrChartBpm);
    }
    return text;
}

}  // namespace kestrun
