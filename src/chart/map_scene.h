#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chart/map_colour.h"
#include "chart/map_simplify.h"
#include "chart/map_track.h"
#include "chart/map_view.h"

// Everything the map draws of one track: the projected points, their simplification and their
// colours. A level's kept points and the colour of each line between them are worked out the
// first time the level is drawn, so drawing costs as much as the points a level keeps.
namespace kestrun {

struct MapLevel {
    std::vector<uint32_t> kept;  // map point indices, ascending
    // The colour step of the line from kept[k - 1] to kept[k]: the mean value of the points it
    // stands for; -1 without a value. steps[0] is unused.
    std::vector<int8_t> steps;
};

class MapScene {
public:
    MapScene() = default;
    // `stop` lets a background build end early; the scene is then incomplete and is dropped.
    MapScene(const TrackLog& track, const Workout* workout, const UnitSystem& units,
             MapColouring colouring, bool pace, const std::atomic<bool>* stop = nullptr);

    const MapTrack& track() const { return track_; }
    const MapColourScale& colours() const { return colours_; }
    bool empty() const { return track_.empty(); }

    // New colours for the same track (the one the scene was made of).
    void set_colouring(const TrackLog& track, MapColouring colouring, bool pace);

    // The simplification that draws the view without moving the line by half a pixel.
    const MapLevel& level_for(double zoom) const;

    // The map point nearest to the screen point within `reach` pixels, or -1.
    long nearest_point(const MapViewport& view, double x, double y, double reach) const;
    // The map point reached at or just before `seconds` of elapsed time, or -1 when empty.
    long point_at_seconds(double seconds) const;
    // The same for a distance from the start in the user's distance unit.
    long point_at_distance(double distance) const;

private:
    MapTrack track_;
    std::vector<float> tolerances_;
    MapColourScale colours_;
    mutable std::map<int, MapLevel> levels_;
};

// The hover text of a map point: its elapsed and clock time, distance, speed (or pace) and heart
// rate, one per line.
std::string map_point_text(const MapScene& scene, const TrackLog& track, std::size_t index);

}  // namespace kestrun
