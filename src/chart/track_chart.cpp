#include "chart/track_chart.h"

#include <cmath>

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/formatting.h"
#include "workout/local_time.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

constexpr float kNoValue = EnvelopeColumn::kEmpty;

// Centred moving average over the readings around each reading; a missing reading stays missing
// and does not count in its neighbours' averages.
void smooth(std::vector<float>& values, std::size_t half_width) {
    std::size_t n = values.size();
    if (n == 0 || half_width == 0)
        return;
    std::vector<float> source = values;
    double sum = 0;
    std::size_t count = 0;
    auto take = [&](std::size_t i, int sign) {
        if (!std::isnan(source[i])) {
            sum += sign * static_cast<double>(source[i]);
            count = sign > 0 ? count + 1 : count - 1;
        }
    };
    for (std::size_t i = 0; i < std::min(n, half_width); ++i)
        take(i, +1);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + half_width < n)
            take(i + half_width, +1);
        if (i > half_width)
            take(i - half_width - 1, -1);
        if (!std::isnan(source[i]) && count > 0)
            values[i] = static_cast<float>(sum / static_cast<double>(count));
    }
}

Envelope envelope_of(const std::vector<double>& x, const std::vector<float>& values, double x_max,
                     std::size_t columns) {
    return min_max_envelope(x, values, 0.0, x_max, columns);
}

std::string duration_text(double seconds) {
    auto total = static_cast<long long>(seconds < 0 ? 0 : seconds);
    return format_text("%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
}

std::string trim_leading_space(std::string text) {
    if (!text.empty() && text[0] == ' ')
        text.erase(0, 1);
    return text;
}

}  // namespace

const Envelope& TrackChartData::series(ChartSeries kind) const {
    switch (kind) {
        case ChartSeries::HeartRate:
            return heart_rate;
        case ChartSeries::Altitude:
            return altitude;
        case ChartSeries::Speed:
            break;
    }
    return speed;
}

TrackChartData track_chart_data(const TrackLog& track, const Workout* workout,
                                const UnitSystem& units, const ChartOptions& options,
                                std::size_t columns) {
    TrackChartData data;
    data.x_axis = options.x_axis;
    data.pace = options.pace;
    data.units = units;
    data.point_count = track.size();
    if (track.empty())
        return data;

    std::vector<double> lap_ends;  // seconds
    if (workout) {
        data.lap_count = workout->lap_count_in_list();
        for (std::size_t i = 0; i + 1 < data.lap_count; ++i)
            lap_ends.push_back(static_cast<double>(lap_cumulative_hundredths(workout->lap(i))) /
                               100.0);
    }

    // The x of every point, and the lap boundaries where the elapsed time passes a lap's end.
    const std::vector<TrackPoint>& points = track.points();
    std::vector<double> x(points.size());
    const double kilometres = 0.0001 * distance_factor(units);
    bool have_start = false;
    int64_t start = 0;
    double elapsed = 0;
    uint64_t tenths_of_metres = 0;
    std::size_t next_lap = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TrackPoint& point = points[i];
        if (has_valid_datetime(point)) {
            int64_t seconds = seconds_since_2000(point_datetime(point));
            if (!have_start) {
                start = seconds;
                have_start = true;
            }
            // Time never runs backwards on the axis.
            elapsed = std::max(elapsed, static_cast<double>(seconds - start));
        }
        tenths_of_metres += point.step_distance();
        double distance = static_cast<double>(tenths_of_metres) * kilometres;
        x[i] = options.x_axis == ChartXAxis::Time ? elapsed : distance;
        while (next_lap < lap_ends.size() && lap_ends[next_lap] <= elapsed) {
            data.lap_boundaries.push_back(x[i]);
            ++next_lap;
        }
    }
    data.total_seconds = elapsed;
    data.total_distance = static_cast<double>(tenths_of_metres) * kilometres;
    data.x_max = x.back();
    // Boundaries at the very start or end show nothing.
    std::erase_if(data.lap_boundaries, [&](double b) { return b <= 0 || b >= data.x_max; });

    std::vector<float> values(points.size());
    const double speed_scale = 0.01 * speed_factor(units);
    for (std::size_t i = 0; i < points.size(); ++i)
        values[i] = has_position(points[i]) ? static_cast<float>(points[i].speed() * speed_scale)
                                            : kNoValue;
    if (options.smoothing)
        smooth(values, kSmoothingHalfWidth);
    if (options.pace) {
        for (float& v : values) {
            double pace = v > 0 ? 60.0 / v : INFINITY;
            v = pace <= kSlowestPaceMinutes ? static_cast<float>(pace) : kNoValue;
        }
    }
    data.speed = envelope_of(x, values, data.x_max, columns);

    for (std::size_t i = 0; i < points.size(); ++i) {
        int bpm = points[i].heart_rate();
        values[i] = is_valid_heart_rate(bpm) ? static_cast<float>(bpm) : kNoValue;
    }
    if (options.smoothing)
        smooth(values, kSmoothingHalfWidth);
    data.heart_rate = envelope_of(x, values, data.x_max, columns);

    const double height = height_factor(units);
    for (std::size_t i = 0; i < points.size(); ++i)
        values[i] =
            has_position(points[i]) ? static_cast<float>(points[i].altitude() * height) : kNoValue;
    if (options.smoothing)
        smooth(values, kSmoothingHalfWidth);
    data.altitude = envelope_of(x, values, data.x_max, columns);
    return data;
}

std::string series_value_text(const TrackChartData& data, ChartSeries kind, double value) {
    switch (kind) {
        case ChartSeries::Speed:
            if (data.pace) {
                auto seconds = static_cast<long long>(value * 60.0 + 0.5);
                return format_text("%02lld:%02lld", seconds / 60, seconds % 60) +
                       pace_unit_label(false, data.units);
            }
            return format_text("%.1f", value) + speed_unit_label(false, data.units);
        case ChartSeries::HeartRate:
            return format_text("%.0f ", value) + GetText(kStrChartBpm);
        case ChartSeries::Altitude:
            return format_text("%.0f", value) + altitude_unit_label(false, data.units);
    }
    return {};
}

std::string series_name(const TrackChartData& data, ChartSeries kind) {
    switch (kind) {
        case ChartSeries::Speed:
            return GetText(data.pace ? kStrPace : kStrSpeed);
        case ChartSeries::HeartRate:
            return GetText(kStrHeartRate);
        case ChartSeries::Altitude:
            return GetText(kStrAltitude);
    }
    return {};
}

std::string x_value_text(const TrackChartData& data, double x) {
    if (data.x_axis == ChartXAxis::Time)
        return duration_text(x);
    return format_text("%.2f ", x) + distance_unit_label(false, data.units);
}

std::string x_axis_title(const TrackChartData& data) {
    if (data.x_axis == ChartXAxis::Time)
        return GetText(kStrTime);
    return GetText(kStrDistance) + distance_unit_label(true, data.units);
}

std::string track_chart_description(const TrackChartData& data, const ChartOptions& options) {
    if (data.empty())
        return GetText(kStrChartNoTrack);
    std::string text = format_text(
        GetText(kStrChartTrackSummary).c_str(),
        (format_text("%.2f ", data.total_distance) + distance_unit_label(false, data.units))
            .c_str(),
        duration_text(data.total_seconds).c_str());
    text += ".";
    for (ChartSeries kind : {ChartSeries::Speed, ChartSeries::HeartRate, ChartSeries::Altitude}) {
        const Envelope& envelope = data.series(kind);
        if (!options.shows(kind) || envelope.empty())
            continue;
        // Pace reads from the fastest (smallest) to the slowest.
        text += " " + format_text(GetText(kStrChartSeriesRange).c_str(),
                                  series_name(data, kind).c_str(),
                                  series_value_text(data, kind, envelope.min).c_str(),
                                  series_value_text(data, kind, envelope.max).c_str());
        text += ".";
    }
    if (data.lap_count > 1)
        text += " " +
                format_text(GetText(kStrChartLapCount).c_str(), static_cast<int>(data.lap_count)) +
                ".";
    return trim_leading_space(text);
}

}  // namespace kestrun
