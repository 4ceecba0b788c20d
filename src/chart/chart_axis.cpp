/*
 * Computes axis ranges with ticks on round steps. nice_scale and time_scale each pick a step from
 * the wanted tick count, scale_with_step widens the range to whole steps and lists the ticks, and
 * time_tick_text labels time ticks.
 */
#include "chart/chart_axis.h"

#include <cmath>

#include "platform/text_format.h"

namespace kestrun {
namespace {

AxisScale scale_with_step(double low, double high, double step) {
    AxisScale scale;
    scale.low = std::floor(low / step) * step;
    scale.high = std::ceil(high / step) * step;
    // A range that collapses onto one step boundary still gets one step of width.
    if (scale.high <= scale.low)
        scale.high = scale.low + step;
    // The tolerance keeps the last tick in spite of summed rounding errors. Values within a tiny
    // fraction of zero are written as 0.
    for (double v = scale.low; v <= scale.high + step * 1e-6; v += step)
        scale.ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return scale;
}

}  // namespace

AxisScale nice_scale(double low, double high, int max_ticks) {
    if (!(high > low)) {
        double pad = std::abs(low) > 0 ? std::abs(low) * 0.1 : 1.0;
        low -= pad;
        high += pad;
    }
    // Example: 0 to 37 with 5 ticks gives rough 9.25 and power 1. The first factor that reaches
    // 9.25 is 10, so the ticks are 0, 10, 20, 30, 40.
    double rough = (high - low) / std::max(1, max_ticks - 1);
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    }
    return scale_with_step(low, high, step);
}

AxisScale time_scale(double low, double high, int max_ticks) {
    if (!(high > low))
        high = low + 60;
    static const double kSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                    600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    double rough = (high - low) / std::max(1, max_ticks - 1);
    for (double step : kSteps)
        if (step >= rough)
            return scale_with_step(low, high, step);
    // Steps longer than a day fall back to decimal steps.
    return nice_scale(low, high, max_ticks);
}

std::string time_tick_text(double seconds) {
    auto total = static_cast<long long>(std::llround(seconds < 0 ? 0 : seconds));
    if (total >= 3600)
        return format_text("%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return format_text("%lld:%02lld", total / 60, total % 60);
}

}  // namespace kestrun
