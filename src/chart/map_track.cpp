/*
 * Walks a track's points once. It projects each positioned point to world coordinates and stores
 * with it the source index, elapsed time, running distance, and whether a gap in positions came
 * before it. Each lap end from the workout is attached to the last positioned point reached by
 * that time. map_description turns the result into text in the current language.
 */
#include "chart/map_track.h"

#include <cmath>

#include "chart/elapsed_clock.h"
#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/formatting.h"
#include "workout/value_rules.h"

namespace kestrun {

MapTrack map_track(const TrackLog& track, const Workout* workout, const UnitSystem& units,
                   const std::atomic<bool>* stop) {
    MapTrack map;
    map.units = units;
    std::vector<double> lap_ends;  // seconds
    if (workout) {
        std::size_t laps = workout->lap_count_in_list();
        // The last lap is skipped because its end is the finish; cumulative hundredths of a second
        // become seconds.
        for (std::size_t i = 0; i + 1 < laps; ++i)
            lap_ends.push_back(static_cast<double>(lap_cumulative_hundredths(workout->lap(i))) /
                               100.0);
    }
    std::size_t positioned = 0;
    for (const TrackPoint& point : track.points())
        positioned += has_position(point) ? 1 : 0;
    // Counting the positioned points first lets each parallel vector be sized once.
    map.points.reserve(positioned);
    map.source.reserve(positioned);
    map.seconds.reserve(positioned);
    map.distance.reserve(positioned);
    map.breaks.reserve(positioned);

    // Tenths of metres times 0.0001 gives kilometres (12345 tenths is 1.2345 km), before the
    // unit's distance factor is applied.
    const double kilometres = 0.0001 * distance_factor(units);
    uint64_t tenths_of_metres = 0;
    ElapsedClock clock;
    LatitudeProjector latitudes;
    double elapsed = 0;
    bool gap = true;  // the first point starts a line
    std::size_t next_lap = 0;
    const std::vector<TrackPoint>& points = track.points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The stop flag is read once every 65536 points.
        if (stop && (i & 0xFFFF) == 0 && stop->load(std::memory_order_relaxed))
            break;
        const TrackPoint& point = points[i];
        // Time and distance advance on every point, positioned or not, so a gap in positions loses
        // no distance.
        elapsed = clock.elapsed(point);
        tenths_of_metres += point.step_distance();
        if (has_position(point)) {
            // x runs from 0 at longitude -180 to 1 at 180; y comes from the latitude projector.
            WorldPoint world{(point.longitude() / 1e7 + 180.0) / 360.0,
                             latitudes.y(point.latitude() / 1e7)};
            map.points.push_back(world);
            map.source.push_back(static_cast<uint32_t>(i));
            map.seconds.push_back(static_cast<float>(elapsed));
            map.distance.push_back(static_cast<float>(tenths_of_metres * kilometres));
            map.breaks.push_back(gap ? 1 : 0);
            map.bounds.add(world);
            gap = false;
        } else {
            gap = true;
        }
        // Several laps that end before one point all mark that point; a lap that ends before any
        // positioned point gets no mark.
        while (next_lap < lap_ends.size() && lap_ends[next_lap] <= elapsed) {
            if (!map.points.empty())
                map.lap_ends.push_back(map.points.size() - 1);
            ++next_lap;
        }
    }
    map.total_distance = static_cast<double>(tenths_of_metres) * kilometres;
    map.total_seconds = elapsed;
    // Marks on the start or the finish say nothing the start and finish marks do not.
    std::erase_if(map.lap_ends, [&](std::size_t i) { return i == 0 || i + 1 >= map.size(); });
    if (!map.empty()) {
        // Larger y lies further south in these bounds, so south-west pairs min_x with max_y.
        map.south_west = unproject({map.bounds.min_x, map.bounds.max_y});
        map.north_east = unproject({map.bounds.max_x, map.bounds.min_y});
    }
    return map;
}

std::string position_text(GeoPoint position) {
    return format_text("%.5f\xC2\xB0 %c, %.5f\xC2\xB0 %c", std::fabs(position.latitude),
                       position.latitude < 0 ? 'S' : 'N', std::fabs(position.longitude),
                       position.longitude < 0 ? 'W' : 'E');
}

std::string map_description(const MapTrack& track) {
    if (track.empty())
        return GetText(kStrNoGpsData);
    std::string length =
        format_text("%.2f ", track.total_distance) + distance_unit_word(track.units);
    std::string start = position_text(track.position(0));
    std::string finish = position_text(track.position(track.size() - 1));
    std::string south_west = position_text(track.south_west);
    std::string north_east = position_text(track.north_east);
    return format_text(GetText(kStrMapDescription).c_str(), length.c_str(), start.c_str(),
                       finish.c_str(), south_west.c_str(), north_east.c_str());
}

}  // namespace kestrun
