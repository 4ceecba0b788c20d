#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_canvas.h"
#include "chart/map_track.h"
#include "workout/workout.h"

// How the map colours its track: by speed (shown as pace when the user reads pace), by heart
// rate, or in one colour. Values run through a few colour steps from slow or low (blue) to fast
// or high (red); the range leaves out the rarest extremes, so one wild reading does not wash the
// rest of the track into one colour.
namespace kestrun {

enum class MapColouring { Speed = 0, HeartRate = 1, Plain = 2 };

inline constexpr int kMapColourSteps = 8;

struct MapColourScale {
    MapColouring colouring = MapColouring::Plain;
    bool pace = false;
    UnitSystem units;
    std::vector<float> values;  // one per map point: speed in the user's unit or bpm; NaN none
    float low = 0;
    float high = 0;

    // Plain, or no point has a value.
    bool plain() const { return colouring == MapColouring::Plain || !(high >= low); }
    // The step of a value, 0..kMapColourSteps - 1; -1 for none.
    int step_of(float value) const;
};

ChartColor map_step_colour(int step);
// The colour of the plain track and of points without a value.
inline constexpr ChartColor kMapPlainColour{200, 40, 120};

// The values of the map points under the colouring; the range skips the lowest and highest 2 %.
MapColourScale map_colour_scale(const MapTrack& map, const TrackLog& track, MapColouring colouring,
                                bool pace);

// One row of the legend: the colour of a step and the value it starts at.
struct MapLegendEntry {
    ChartColor colour;
    std::string text;
};

// The legend's title ("Speed", "Pace", "Heart rate") and its rows from low to high; empty for
// a plain track.
std::string map_legend_title(const MapColourScale& scale);
std::vector<MapLegendEntry> map_legend(const MapColourScale& scale);

// A value as the legend and the hover text show it: "12.5 km/h", "04:48 min/km", "142 bpm".
std::string map_value_text(const MapColourScale& scale, float value);

// "speed", "hr" and "plain" as the command line and the settings spell them; false for others.
bool parse_map_colouring(const std::string& text, MapColouring& colouring);

}  // namespace kestrun
