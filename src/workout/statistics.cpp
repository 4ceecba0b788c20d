/*
 * Turns stored cumulative lap times into per-lap durations and display text. lap_end and
 * lap_durations share one rule: a lap ends at the highest cumulative seen so far. lap_summary and
 * lap_rows build their strings from those durations through split_hundredths and lap_time_text.
 * The last two functions scan a track log for its first fixed point and last positioned point.
 */
#include "workout/statistics.h"

#include <algorithm>
#include <cstdio>

#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/value_rules.h"

namespace kestrun {

uint32_t lap_cumulative(const LapRecord& lap) {
    return static_cast<uint32_t>(lap_cumulative_hundredths(lap));
}

uint32_t lap_end(const Workout& workout, std::size_t index) {
    uint32_t end = 0;
    // Running maximum over laps 0..index, so cumulatives 100, 300, 250 give 300 for index 2; each
    // call rescans from lap 0.
    for (std::size_t i = 0; i <= index; ++i)
        end = std::max(end, lap_cumulative(workout.lap(i)));
    return end;
}

uint32_t lap_duration(const Workout& workout, std::size_t index) {
    const uint32_t before = index == 0 ? 0 : lap_end(workout, index - 1);
    const uint32_t end = lap_cumulative(workout.lap(index));
    // With cumulatives 100, 300, 250, 400, index 2 gives 0 (250 is below 300) and index 3 gives
    // 400 - 300 = 100.
    return end > before ? end - before : 0;
}

std::vector<uint32_t> lap_durations(const Workout& workout) {
    std::vector<uint32_t> durations;
    durations.reserve(workout.lap_count_in_list());
    uint32_t before = 0;
    for (std::size_t i = 0; i < workout.lap_count_in_list(); ++i) {
        const uint32_t end = lap_cumulative(workout.lap(i));
        durations.push_back(end > before ? end - before : 0);
        // before keeps the running maximum, so the result matches lap_duration at every index:
        // 100, 300, 250, 400 give 100, 200, 0, 100.
        before = std::max(before, end);
    }
    return durations;
}

SplitTime split_hundredths(uint32_t hundredths) {
    SplitTime split;
    split.hundredths = hundredths % 100;
    uint32_t total_seconds = hundredths / 100;
    split.hours = static_cast<uint8_t>(total_seconds / 3600);
    // 366123 gives 23 hundredths and 3661 seconds, which is 1 hour with 61 seconds left, or 1
    // minute 1 second.
    uint32_t rest = total_seconds - split.hours * 3600u;
    split.minutes = rest / 60;
    split.seconds = rest - split.minutes * 60;
    return split;
}

std::string lap_time_text(uint32_t hundredths) {
    SplitTime s = split_hundredths(hundredths);
    char buffer[64];
    // 6123 prints "01:01.23" and 366123 prints "01:01:01.23".
    if (s.hours == 0) {
        std::snprintf(buffer, sizeof buffer, "%02u:%02u.%02u", s.minutes, s.seconds, s.hundredths);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%02u", unsigned{s.hours}, s.minutes,
                      s.seconds, s.hundredths);
    }
    return buffer;
}

std::array<std::string, 4> lap_summary_labels() {
    return {GetText(kStrTotalTime), GetText(kStrNumberOfLaps), GetText(kStrFastLap),
            GetText(kStrAverageLapTime)};
}

LapSummary lap_summary(const Workout* workout) {
    LapSummary summary;
    summary.values.fill("---");
    // The stored 8-bit count reads 0 for exactly 256 laps; the summary then stays empty.
    if (!workout || workout->summary.lap_count() == 0 || workout->lap_count_in_list() == 0) {
        return summary;
    }
    const std::size_t n = workout->lap_count_in_list();
    // The last lap's end is the running maximum, which equals the sum of all the durations.
    summary.values[0] = lap_time_text(lap_end(*workout, n - 1));
    summary.values[1] = std::to_string(n);

    const std::vector<uint32_t> durations = lap_durations(*workout);
    std::size_t fastest = 0;
    // Lap 0 is the first candidate, so the comparison below runs only from i = 1.
    uint32_t fastest_duration = durations[0];
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t d = durations[i];
        total += d;
        // Of equal durations the later lap wins.
        if (i > 0 && d <= fastest_duration) {
            fastest = i;
            fastest_duration = d;
        }
    }
    SplitTime f = split_hundredths(fastest_duration);
    std::string word = GetText(kStrLap);
    char buffer[160];
    if (f.hours == 0) {
        std::snprintf(buffer, sizeof buffer, "%s %d ( %02u:%02u.%02u )", word.c_str(),
                      static_cast<int>(fastest + 1), f.minutes, f.seconds, f.hundredths);
    } else {
        std::snprintf(buffer, sizeof buffer, "%s %d ( %02u:%02u:%02u.%02u )", word.c_str(),
                      static_cast<int>(fastest + 1), unsigned{f.hours}, f.minutes, f.seconds,
                      f.hundredths);
    }
    summary.values[2] = buffer;
    // The cast truncates the mean to whole hundredths: durations 100, 200, 0, 100 total 400 over 4
    // laps, giving "00:01.00". The fast lap text there is the lap word followed by "3 ( 00:00.00
    // )".
    summary.values[3] = lap_time_text(static_cast<uint32_t>(total / static_cast<double>(n)));
    return summary;
}

std::vector<LapRow> lap_rows(const Workout& workout) {
    std::vector<LapRow> rows;
    rows.reserve(workout.lap_count_in_list());
    const std::vector<uint32_t> durations = lap_durations(workout);
    for (std::size_t i = 0; i < workout.lap_count_in_list(); ++i) {
        // The lap time uses the corrected duration while the split time shows the stored
        // cumulative as is, so a backwards lap shows 0 beside its raw split.
        rows.push_back(LapRow{std::to_string(i + 1), lap_time_text(durations[i]),
                              lap_time_text(lap_cumulative(workout.lap(i)))});
    }
    return rows;
}

int64_t first_fixed_point(const TrackLog* track) {
    if (!track)
        return -1;
    for (std::size_t i = 0; i < track->size(); ++i) {
        const TrackPoint& p = track->at(i);
        // A positioned point of any type other than 0 is passed over.
        if (has_position(p) && p.point_type() == 0)
            return static_cast<int64_t>(i);
    }
    return -1;
}

int64_t last_positioned_point(const TrackLog* track) {
    if (!track)
        return -1;
    // i-- > 0 tests before decrementing, so an empty track never enters the loop and index 0 is
    // still visited.
    for (std::size_t i = track->size(); i-- > 0;) {
        if (has_position(track->at(i)))
            return static_cast<int64_t>(i);
    }
    return -1;
}

}  // namespace kestrun
