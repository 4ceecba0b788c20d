#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/map_projection.h"
#include "chart/map_view.h"
#include "settings/unit_system.h"
#include "workout/workout.h"

// The positioned points of a track, projected once, with what the map needs to draw and to
// describe them: where each point lies, the elapsed time and distance it was reached at, where
// the line breaks for a missing position, and where the laps end.
namespace kestrun {

struct MapTrack {
    UnitSystem units;
    std::vector<WorldPoint> points;
    std::vector<uint32_t> source;  // the point's index in the track
    std::vector<float> seconds;    // elapsed from the track's first point
    std::vector<float> distance;   // in the user's distance unit
    // The line does not come into this point from the one before: a position is missing between.
    std::vector<uint8_t> breaks;
    // The points where lap 1, 2, ... ends (all but the last lap, whose end is the finish).
    std::vector<std::size_t> lap_ends;
    WorldBounds bounds;
    GeoPoint south_west;
    GeoPoint north_east;
    double total_distance = 0;  // in the user's distance unit
    double total_seconds = 0;

    bool empty() const { return points.empty(); }
    std::size_t size() const { return points.size(); }
    GeoPoint position(std::size_t i) const { return unproject(points[i]); }
};

// The map data of `track`; the laps of `workout`, when given, place the lap marks where the
// elapsed time passes each lap's cumulative time (as the chart places its lap boundaries). When
// `stop` is set while it runs (a background build that is no longer wanted), it ends early with
// part of the data.
MapTrack map_track(const TrackLog& track, const Workout* workout, const UnitSystem& units,
                   const std::atomic<bool>* stop = nullptr);

// "50.12345° N, 10.12345° E"
std::string position_text(GeoPoint position);

// What the map shows, in words of the current language: its length, where it starts and ends,
// and its bounding box; the "No GPS data !" text for a track without positions.
std::string map_description(const MapTrack& track);

}  // namespace kestrun
