/*
 * Picks the map's scale bar: the longest round distance in the user's unit whose bar fits the
 * allowed width at the latitude of the view's centre.
 */
#include "chart/map_layout.h"

#include <cmath>

#include "platform/text_format.h"

namespace kestrun {

double round_length_below(double value) {
    if (!(value > 0))
        return 0;
    // Example: 0.37 gives a power of 0.1; 5 × 0.1 is too long, so the result is 2 × 0.1 = 0.2. The
    // tiny tolerance keeps an exact 5 or 2 that log10 rounding leaves a hair short.
    double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double factor : {5.0, 2.0, 1.0})
        if (factor * power <= value * (1 + 1e-12))
            return factor * power;
    return power;
}

MapScaleBar map_scale_bar(const MapViewport& view, const UnitSystem& units, double max_pixels) {
    struct Unit {
        double metres;
        const char* name;
    };
    // The distance unit and the smaller unit below one of it.
    Unit large{1000.0, "km"};
    Unit small{1.0, "m"};
    if (units.distance_unit == 1) {
        large = {1609.344, "mi"};
        small = {0.3048, "ft"};
    } else if (units.distance_unit == 2) {
        large = {1852.0, "nm"};
    }
    double latitude = unproject(view.center).latitude;
    double metres = metres_per_pixel(latitude, view.zoom) * max_pixels;
    // Below one large unit, the bar reads in the small unit. Nautical miles keep metres as their
    // small unit.
    Unit unit = metres >= large.metres ? large : small;
    double length = round_length_below(metres / unit.metres);
    MapScaleBar bar;
    // The rounded length, converted back to pixels, is at most max_pixels.
    bar.pixels = length * unit.metres / metres_per_pixel(latitude, view.zoom);
    bar.text = format_text("%g %s", length, unit.name);
    return bar;
}

}  // namespace kestrun
