#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workout/stored_datetime.h"
#include "workout/workout_summaries.h"

// Totals of a set of workouts by ISO week, month or year of their local start: how many, how
// long and how far.
namespace kestrun {

enum class TotalsPeriod { kWeek, kMonth, kYear };

struct PeriodTotal {
    std::string period;  // "2011-W06", "2011-02" or "2011"
    uint32_t workouts = 0;
    uint64_t seconds = 0;
    uint64_t distance = 0;  // 0.1 m
};

struct TrainingTotals {
    std::vector<PeriodTotal> periods;  // only periods with workouts, ascending
    PeriodTotal total;                 // named "Total"
};

// The ISO 8601 year and week of a date: weeks start on Monday, and week 1 holds the year's first
// Thursday, so 1 January 2011 (a Saturday) lies in 2010-W52.
void iso_week(const StoredDateTime& date, int& iso_year, int& week);
// The period label of a date.
std::string period_label(const StoredDateTime& date, TotalsPeriod by);
// Workouts without a valid start count only in the total.
TrainingTotals training_totals(const std::vector<WorkoutSummary>& workouts, TotalsPeriod by);

// "hh:mm:ss", the hours growing beyond two digits when needed.
std::string total_time_text(uint64_t seconds);

}  // namespace kestrun
