#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chart/chart_options.h"
#include "chart/envelope.h"
#include "settings/unit_system.h"
#include "workout/workout.h"

// The track chart of a GPS workout: speed (or pace), heart rate and altitude over elapsed time
// or distance in the user's units, with the lap boundaries. Each series is kept as a min/max
// envelope of a fixed number of columns, so a track of a million points costs no more to keep
// and draw than a small one; the window merges the columns down to its pixels.
namespace kestrun {

// Columns of the stored envelopes: more than any window is wide.
inline constexpr std::size_t kTrackChartColumns = 4096;
// Points on either side of a point that the smoothing averages over.
inline constexpr std::size_t kSmoothingHalfWidth = 5;
// Slower than this many minutes per distance unit the pace is not drawn (standing still).
inline constexpr double kSlowestPaceMinutes = 60.0;

struct TrackChartData {
    ChartXAxis x_axis = ChartXAxis::Distance;
    bool pace = false;
    UnitSystem units;
    std::size_t point_count = 0;
    double x_max = 0;           // seconds or distance units; the axis starts at 0
    double total_seconds = 0;   // elapsed time from the first to the last point
    double total_distance = 0;  // in the user's distance unit
    Envelope speed;             // speed in the speed unit, or pace in minutes per distance unit
    Envelope heart_rate;        // bpm
    Envelope altitude;          // in the height unit
    std::vector<double> lap_boundaries;  // x of the end of every lap but the last
    std::size_t lap_count = 0;

    bool empty() const { return point_count == 0; }
    const Envelope& series(ChartSeries kind) const;
};

// The chart of `track` (the prepared track the page shows). The laps of `workout`, when given,
// mark the lap boundaries: the end of lap i lies at its cumulative time, on the distance axis at
// the distance the track had reached by then. A point without a date-time keeps the time of the
// point before it; a point without a position has no speed and no altitude; a heart rate outside
// 30..250 is no reading.
TrackChartData track_chart_data(const TrackLog& track, const Workout* workout,
                                const UnitSystem& units, const ChartOptions& options,
                                std::size_t columns = kTrackChartColumns);

// A track chart made away from the window (on the page's loading thread) with the choices it was
// made for: the window takes it while its own options and units are still these.
struct PreparedTrackChart {
    ChartOptions options;
    UnitSystem units;
    TrackChartData data;
};

// A value of a series as text with its unit: "12.5 km/h", "05:30 min/km", "142 bpm", "230 m".
std::string series_value_text(const TrackChartData& data, ChartSeries kind, double value);
// The series' name: "Speed", "Pace", "Heart rate", "Altitude".
std::string series_name(const TrackChartData& data, ChartSeries kind);
// A position on the x axis: "1:02:03" of elapsed time, or "12.35 km".
std::string x_value_text(const TrackChartData& data, double x);
// The x axis title: "Time" or "Distance (km)".
std::string x_axis_title(const TrackChartData& data);

// What the chart shows, in words of the current language, for the series the options show:
// "12.35 km in 1:02:03. Speed from 8.5 km/h to 15.2 km/h. 5 laps."
std::string track_chart_description(const TrackChartData& data, const ChartOptions& options);

}  // namespace kestrun
