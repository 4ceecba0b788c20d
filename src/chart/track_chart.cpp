/*
 * Builds the track chart's data from a track log in two passes over the points. The first pass
 * finds the end of the x axis: the whole distance, or the time of the last dated point. The second
 * pass places each point in its column and streams speed, heart rate and altitude through one
 * SeriesStream each, which smooths when asked and fills an envelope. Lap ends from the workout
 * become x positions on the way. The other functions turn the finished data into texts with units
 * for labels, the axis title and the spoken description.
 */
#include "chart/track_chart.h"

#include <cmath>

#include "chart/elapsed_clock.h"

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/formatting.h"
#include "workout/stored_datetime.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

constexpr float kNoValue = EnvelopeColumn::kEmpty;

// One series on its way into its envelope, smoothed when asked: a centred moving average over
// the readings around each reading, where a missing reading stays missing and does not count in
// its neighbours' averages. Only the window of readings is kept, not the series.
class SeriesStream {
public:
    // The window of 2 * half_width + 1 readings lives in two ring buffers, each reading's column
    // beside its value. Readings go into the builder by column index through add_at.
    SeriesStream(std::size_t columns, std::size_t half_width, bool as_pace)
        : builder_(columns, 0.0, 1.0),
          half_width_(half_width),
          column_(2 * half_width + 1),
          value_(2 * half_width + 1),
          as_pace_(as_pace) {}

    // With half width h, pushing reading n drops reading n - 2h - 1 from the sum, adds reading n
    // and emits reading n - h, whose window n - 2h..n is then complete. For h = 5, pushing reading
    // 20 drops 9 and emits 15, averaged over 10..20. Nothing is emitted until h readings are in,
    // and windows near the start are cut short on the left.
    void push(std::size_t column, float value) {
        if (half_width_ == 0) {
            builder_.add_at(column, as_pace_ ? pace_of(value) : value);
            return;
        }
        std::size_t window = column_.size();
        // The oldest reading must leave the sum before its slot is overwritten below, because take
        // reads the value from that slot.
        if (pushed_ >= window)
            take(pushed_ - window, -1);
        column_[pushed_ % window] = column;
        value_[pushed_ % window] = value;
        take(pushed_, +1);
        if (pushed_ >= half_width_)
            emit(pushed_ - half_width_);
        ++pushed_;
    }

    // Emits the last h readings, which push never reached, and shrinks each window from the left
    // as the centre moves on. With h = 5 and 20 readings, centre 15 is averaged over 10..19 and
    // centre 19 over 14..19. With h or fewer readings, every reading is emitted here and averaged
    // over all of them.
    Envelope finish() && {
        std::size_t first = pushed_ > half_width_ ? pushed_ - half_width_ : 0;
        for (std::size_t center = first; center < pushed_; ++center) {
            if (center >= half_width_ + 1)
                take(center - half_width_ - 1, -1);
            emit(center);
        }
        return std::move(builder_).finish();
    }

private:
    // Adds (sign +1) or removes (sign -1) one reading from the running sum and count. A missing
    // reading is in neither, so it never weighs on its neighbours.
    void take(std::size_t index, int sign) {
        float v = value_[index % value_.size()];
        if (std::isnan(v))
            return;
        sum_ += sign * static_cast<double>(v);
        count_ = sign > 0 ? count_ + 1 : count_ - 1;
    }

    // Pace is derived after the average, so smoothed pace is the pace of the averaged speed.
    void emit(std::size_t center) {
        std::size_t slot = center % value_.size();
        float v = value_[slot];
        if (!std::isnan(v) && half_width_ > 0 && count_ > 0)
            v = static_cast<float>(sum_ / static_cast<double>(count_));
        builder_.add_at(column_[slot], as_pace_ ? pace_of(v) : v);
    }

    // Minutes per distance unit; standing still has no pace.
    static float pace_of(float speed) {
        // The negated test also catches NaN, zero and negative speeds. For example, 12 per hour
        // gives 60 / 12 = 5 minutes, and anything below 1 per hour passes kSlowestPaceMinutes and
        // is dropped.
        if (!(speed > 0))
            return kNoValue;
        double pace = 60.0 / speed;
        return pace <= kSlowestPaceMinutes ? static_cast<float>(pace) : kNoValue;
    }

    EnvelopeBuilder builder_;
    std::size_t half_width_;
    std::vector<std::size_t> column_;
    std::vector<float> value_;
    bool as_pace_;
    std::size_t pushed_ = 0;
    double sum_ = 0;
    std::size_t count_ = 0;
};

std::string duration_text(double seconds) {
    // Negative input counts as zero, fractions of a second are dropped and hours do not wrap:
    // 3723.9 gives "1:02:03".
    auto total = static_cast<long long>(seconds < 0 ? 0 : seconds);
    return format_text("%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
}

std::string trim_leading_space(std::string text) {
    if (!text.empty() && text[0] == ' ')
        text.erase(0, 1);
    return text;
}

}  // namespace

// Speed is also returned for any value outside the three cases.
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
    // An empty track gives data with point_count 0, so empty() is true and nothing else is filled.
    if (track.empty())
        return data;

    std::vector<double> lap_ends;  // seconds
    if (workout) {
        data.lap_count = workout->lap_count_in_list();
        for (std::size_t i = 0; i + 1 < data.lap_count; ++i)
            lap_ends.push_back(static_cast<double>(lap_cumulative_hundredths(workout->lap(i))) /
                               100.0);
    }

    // The end of the axis first, so that every point knows its column on the way through: the
    // whole distance, or the time of the last point with a date-time (should the clock have run
    // back before it, the points past it share the last column).
    const std::vector<TrackPoint>& points = track.points();
    // Converts tenths of metres to kilometres (0.0001 km each) and then to the user's unit: 123500
    // tenths give 12.35 km times distance_factor.
    const double kilometres = 0.0001 * distance_factor(units);
    uint64_t tenths_of_metres = 0;
    for (const TrackPoint& point : points)
        tenths_of_metres += point.step_distance();
    data.total_distance = static_cast<double>(tenths_of_metres) * kilometres;
    double time_end = 0;
    {
        ElapsedClock end_clock;
        std::size_t first = 0;
        // Finds the first and last dated points. The last index stays above the first, so a single
        // dated point serves as both. With no dated point, time_end stays 0.
        while (first < points.size() && !has_valid_datetime(points[first]))
            ++first;
        std::size_t last = points.size();
        while (last > first + 1 && !has_valid_datetime(points[last - 1]))
            --last;
        if (first < points.size()) {
            end_clock.elapsed(points[first]);
            time_end = end_clock.elapsed(points[last - 1]);
        }
    }
    data.x_max = options.x_axis == ChartXAxis::Time ? time_end : data.total_distance;

    // scale spans 0..x_max and is used only for column_of, so both passes must agree on x_max.
    std::size_t half_width = options.smoothing ? kSmoothingHalfWidth : 0;
    EnvelopeBuilder scale(columns, 0.0, data.x_max);  // only to place each x in its column
    SeriesStream speed(columns, half_width, options.pace);
    SeriesStream heart_rate(columns, half_width, false);
    SeriesStream altitude(columns, half_width, false);
    const double speed_scale = 0.01 * speed_factor(units);
    const double height = height_factor(units);
    ElapsedClock clock;
    tenths_of_metres = 0;
    std::size_t next_lap = 0;
    for (const TrackPoint& point : points) {
        double elapsed = clock.elapsed(point);
        tenths_of_metres += point.step_distance();
        double x = options.x_axis == ChartXAxis::Time
                       ? elapsed
                       : static_cast<double>(tenths_of_metres) * kilometres;
        // The end of lap i lies where the elapsed time passes the lap's cumulative time.
        while (next_lap < lap_ends.size() && lap_ends[next_lap] <= elapsed) {
            // Several laps can end before the same point, and each of them gets this point's x.
            data.lap_boundaries.push_back(x);
            ++next_lap;
        }
        std::size_t column = scale.column_of(x);
        bool positioned = has_position(point);
        speed.push(column, positioned ? static_cast<float>(point.speed() * speed_scale) : kNoValue);
        int bpm = point.heart_rate();
        heart_rate.push(column, is_valid_heart_rate(bpm) ? static_cast<float>(bpm) : kNoValue);
        altitude.push(column,
                      positioned ? static_cast<float>(point.altitude() * height) : kNoValue);
    }
    data.total_seconds = clock.elapsed(points.back());
    // Boundaries at the very start or end show nothing.
    std::erase_if(data.lap_boundaries, [&](double b) { return b <= 0 || b >= data.x_max; });
    data.speed = std::move(speed).finish();
    data.heart_rate = std::move(heart_rate).finish();
    data.altitude = std::move(altitude).finish();
    return data;
}

std::string series_value_text(const TrackChartData& data, ChartSeries kind, double value) {
    switch (kind) {
        case ChartSeries::Speed:
            if (data.pace) {
                // Pace in minutes is rounded to whole seconds: 5.5 gives 330 seconds, shown as
                // "05:30".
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
    // Two decimals, then a space, then the unit label: 12.3456 gives "12.35 ".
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
    // Series that are hidden or have no readings are left out of the words, as they are left out
    // of the chart.
    for (ChartSeries kind : {ChartSeries::Speed, ChartSeries::HeartRate, ChartSeries::Altitude}) {
        const Envelope& envelope = data.series(kind);
        if (!options.shows(kind) || envelope.empty())
            continue;
        // Pace reads from the fastest (smallest) to the slowest. Appended piece by piece: GCC 12
        // at -O3 misreads `" " + std::string` as an overlapping copy.
        text += ' ';
        text += format_text(GetText(kStrChartSeriesRange).c_str(), series_name(data, kind).c_str(),
                            series_value_text(data, kind, envelope.min).c_str(),
                            series_value_text(data, kind, envelope.max).c_str());
        text += ".";
    }
    // The lap count is mentioned only from two laps up.
    if (data.lap_count > 1) {
        text += ' ';
        text += format_text(GetText(kStrChartLapCount).c_str(), static_cast<int>(data.lap_count));
        text += ".";
    }
    return trim_leading_space(text);
}

}  // namespace kestrun
