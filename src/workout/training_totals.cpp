/*
 * Sums the count, time and distance of workouts into ISO week, month or year periods of their
 * local start, plus a grand total. Dates become day numbers since 2000-01-01 through
 * seconds_since_2000. iso_week steps from a day to the Thursday of its Monday-started week and
 * takes that Thursday's year. training_totals groups the workouts in an ordered map keyed by year
 * * 100 + month or week, or by the year alone, so periods come out ascending. Each period is
 * labelled once, from the last start seen in it.
 */
#include "workout/training_totals.h"

#include <cinttypes>
#include <cstdio>
#include <map>

namespace kestrun {
namespace {

int64_t day_number(int full_year, int month, int day) {
    // Day numbers since 2000-01-01; dates before 2000 only arise as the Thursday of 2000's
    // first days, handled by the caller.
    StoredDateTime t{static_cast<uint8_t>(full_year - 2000),
                     static_cast<uint8_t>(month),
                     static_cast<uint8_t>(day),
                     0,
                     0,
                     0};
    // Whole days from the start of 2000: a date's midnight seconds divided by 86400.
    return seconds_since_2000(t) / 86400;
}

}  // namespace

void iso_week(const StoredDateTime& date, int& iso_year, int& week) {
    const int64_t day = day_number(2000 + date.year, date.month, date.day);
    // 2000-01-01 was a Saturday: Monday is 0.
    const int64_t weekday = ((day + 5) % 7 + 7) % 7;
    // The Thursday of the same week. For 2011-01-01, a Saturday with weekday 5, it is 2010-12-30,
    // so the ISO year is 2010.
    const int64_t thursday = day - weekday + 3;
    // This is only reached by 2000-01-01 and 2000-01-02 (Saturday and Sunday), whose Thursday is
    // day -2.
    if (thursday < 0) {
        // The Thursday of 2000's first days is 30 December 1999, in the last week of 1999.
        iso_year = 1999;
        week = 52;
        return;
    }
    // Should the Thursday's date not be found, the date's own year is used.
    std::optional<StoredDateTime> t = datetime_from_seconds(thursday * 86400);
    iso_year = t ? 2000 + t->year : 2000 + date.year;
    // Continuing 2011-01-01: 2010-12-30 is 363 days after 2010-01-01, and 363 / 7 + 1 = 52, so
    // week 52.
    week = static_cast<int>((thursday - day_number(iso_year, 1, 1)) / 7 + 1);
}

std::string period_label(const StoredDateTime& date, TotalsPeriod by) {
    char text[32];
    if (by == TotalsPeriod::kWeek) {
        int year = 0;
        int week = 0;
        iso_week(date, year, week);
        std::snprintf(text, sizeof text, "%04d-W%02d", year, week);
    } else if (by == TotalsPeriod::kMonth) {
        std::snprintf(text, sizeof text, "%04d-%02u", 2000 + date.year, unsigned{date.month});
    } else {
        std::snprintf(text, sizeof text, "%04d", 2000 + date.year);
    }
    return text;
}

TrainingTotals training_totals(const std::vector<WorkoutSummary>& workouts, TotalsPeriod by) {
    // Periods by number (year * 100 + month or week), labelled once each at the end.
    std::map<int, std::pair<StoredDateTime, PeriodTotal>> periods;
    TrainingTotals totals;
    totals.total.period = "Total";
    auto add = [](PeriodTotal& to, const WorkoutSummary& w) {
        ++to.workouts;
        to.seconds += w.total_seconds;
        to.distance += w.total_distance;
    };
    for (const WorkoutSummary& w : workouts) {
        // Every workout counts in the total, even without a valid start.
        add(totals.total, w);
        if (!w.start_valid)
            continue;
        // In week mode iso_week overwrites this key with the ISO year, so 2011-01-01 lands under
        // 201052.
        int key = 2000 + w.local_start.year;
        if (by == TotalsPeriod::kWeek) {
            int week = 0;
            iso_week(w.local_start, key, week);
            key = key * 100 + week;
        } else if (by == TotalsPeriod::kMonth) {
            key = key * 100 + w.local_start.month;
        }
        // Creates the period on its first workout. Every date in one period gives the same label,
        // so keeping the last start is enough.
        auto& [date, period] = periods[key];
        date = w.local_start;
        add(period, w);
    }
    totals.periods.reserve(periods.size());
    // The map's ascending keys give the periods in calendar order. Each total is moved out, since
    // the map is dropped afterwards.
    for (auto& [key, entry] : periods) {
        entry.second.period = period_label(entry.first, by);
        totals.periods.push_back(std::move(entry.second));
    }
    return totals;
}

// 59 gives "00:00:59" and 90061 gives "25:01:01".
std::string total_time_text(uint64_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02" PRIu64 ":%02u:%02u", seconds / 3600,
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

}  // namespace kestrun
