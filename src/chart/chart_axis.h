#pragma once

#include <string>
#include <vector>

// Axis ranges and tick marks at round values.
namespace kestrun {

struct AxisScale {
    double low = 0;
    double high = 1;
    std::vector<double> ticks;
};

// Ticks at 1, 2 or 5 times a power of ten, at most about `max_ticks` of them; the range is
// widened to whole steps around [low, high].
AxisScale nice_scale(double low, double high, int max_ticks);
// Ticks for a range of seconds, at steps that read well as times (1, 2, 5, 10, 15, 30 s, 1, 2, 5,
// 10, 15, 30 min, 1, 2, 3, 6, 12 h...).
AxisScale time_scale(double low, double high, int max_ticks);
// "m:ss", or "h:mm:ss" from an hour on; whole seconds.
std::string time_tick_text(double seconds);

}  // namespace kestrun
