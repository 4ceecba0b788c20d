/*
 * Builds the map's colour scale and turns values into colours and texts. map_colour_scale reads
 * one value per map point from the track log (speed in the user's unit, or a valid heart rate),
 * keeps NaN where there is none, and sets low and high at about the 2nd and 98th percentile of the
 * values. step_of, map_step_colour, map_legend and map_value_text then read that scale. A scale
 * whose high lies below its low counts as plain.
 */
#include "chart/map_colour.h"

#include <algorithm>
#include <cmath>

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/formatting.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

// Marks a point without a value; step_of gives -1 for it, and map_step_colour maps -1 to the plain
// colour.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// Blue through green and yellow to red.
constexpr ChartColor kSteps[kMapColourSteps] = {{40, 80, 200},  {30, 140, 210}, {30, 170, 150},
                                                {70, 180, 70},  {170, 200, 40}, {240, 190, 30},
                                                {240, 120, 30}, {210, 40, 40}};

}  // namespace

int MapColourScale::step_of(float value) const {
    if (plain() || std::isnan(value))
        return -1;
    // When every kept value is the same, the whole track takes the middle step, 4.
    if (high <= low)
        return kMapColourSteps / 2;
    // Example: low 8, high 16 and value 13 give 5 / 8 × 8 = 5. Values above high are clamped to
    // step 7. Values below low are truncated toward zero and then clamped to 0.
    auto step = static_cast<int>((value - low) / (high - low) * kMapColourSteps);
    return std::clamp(step, 0, kMapColourSteps - 1);
}

ChartColor map_step_colour(int step) {
    if (step < 0 || step >= kMapColourSteps)
        return kMapPlainColour;
    return kSteps[step];
}

MapColourScale map_colour_scale(const MapTrack& map, const TrackLog& track, MapColouring colouring,
                                bool pace) {
    MapColourScale scale;
    scale.colouring = colouring;
    scale.pace = pace;
    scale.units = map.units;
    if (colouring == MapColouring::Plain)
        return scale;
    scale.values.resize(map.size(), kNoValue);
    const double speed_scale = 0.01 * speed_factor(map.units);
    std::vector<float> valid;
    valid.reserve(map.size());
    for (std::size_t i = 0; i < map.size(); ++i) {
        // map.source maps each map point to its point in the track log.
        const TrackPoint& point = track.at(map.source[i]);
        float v = kNoValue;
        if (colouring == MapColouring::Speed) {
            v = static_cast<float>(point.speed() * speed_scale);
        } else if (is_valid_heart_rate(point.heart_rate())) {
            v = static_cast<float>(point.heart_rate());
        }
        scale.values[i] = v;
        if (!std::isnan(v))
            valid.push_back(v);
    }
    if (valid.empty()) {
        // A low above the high makes plain() true, so no point is coloured.
        scale.low = 1;
        scale.high = 0;  // no value: plain
        return scale;
    }
    // nth_element reorders valid so that position k holds what a full sort would put there. Its
    // input order does not matter, so the second call can reuse the reordered vector. With 101
    // values, share 0.02 gives k = 2 and share 0.98 gives k = 98.
    auto at_share = [&valid](double share) {
        auto k = static_cast<std::size_t>(share * static_cast<double>(valid.size() - 1));
        std::nth_element(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(k),
                         valid.end());
        return valid[k];
    };
    scale.low = at_share(0.02);
    scale.high = at_share(0.98);
    return scale;
}

std::string map_value_text(const MapColourScale& scale, float value) {
    if (scale.colouring == MapColouring::HeartRate)
        return format_text("%.0f ", value) + GetText(kStrChartBpm);
    if (scale.pace) {
        // The test also catches NaN and negative values, and catches zero, which would divide by
        // zero.
        if (!(value > 0))
            return "--:--" + pace_unit_label(false, scale.units);
        // value is distance per hour, so 3600 / value is seconds per unit, rounded: 12.5 gives 288
        // s, shown as 04:48.
        auto seconds = static_cast<long long>(3600.0 / value + 0.5);
        return format_text("%02lld:%02lld", seconds / 60, seconds % 60) +
               pace_unit_label(false, scale.units);
    }
    return format_text("%.1f", value) + speed_unit_label(false, scale.units);
}

std::string map_legend_title(const MapColourScale& scale) {
    if (scale.plain())
        return {};
    if (scale.colouring == MapColouring::HeartRate)
        return GetText(kStrHeartRate);
    return GetText(scale.pace ? kStrPace : kStrSpeed);
}

std::vector<MapLegendEntry> map_legend(const MapColourScale& scale) {
    std::vector<MapLegendEntry> rows;
    if (scale.plain())
        return rows;
    for (int step = 0; step < kMapColourSteps; ++step) {
        // Each row shows the value its step starts at, so the top row shows low + 7/8 of the
        // range, not high.
        float value = scale.low + (scale.high - scale.low) * static_cast<float>(step) /
                                      static_cast<float>(kMapColourSteps);
        rows.push_back({map_step_colour(step), map_value_text(scale, value)});
    }
    return rows;
}

// On an unknown text, colouring is left unchanged.
bool parse_map_colouring(const std::string& text, MapColouring& colouring) {
    if (text == "speed")
        colouring = MapColouring::Speed;
    else if (text == "hr")
        colouring = MapColouring::HeartRate;
    else if (text == "plain")
        colouring = MapColouring::Plain;
    else
        return false;
    return true;
}

}  // namespace kestrun
