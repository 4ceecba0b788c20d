#pragma once

#include <string>

#include "chart/map_view.h"
#include "settings/unit_system.h"

// The scale bar of the map in the user's distance unit.
namespace kestrun {

struct MapScaleBar {
    double pixels = 0;  // the bar's length on screen
    std::string text;   // "500 m", "2 km", "1000 ft", "5 mi"
};

// The longest round length (1, 2 or 5 times a power of ten) whose bar fits in `max_pixels` at
// the view's centre. Kilometres below one read in metres; miles below one in feet; nautical
// miles below one in metres.
MapScaleBar map_scale_bar(const MapViewport& view, const UnitSystem& units, double max_pixels);

// The round length (1, 2 or 5 times a power of ten) at or below `value`.
double round_length_below(double value);

}  // namespace kestrun
