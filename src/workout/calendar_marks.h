#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "workout/library.h"
#include "workout/value_rules.h"

// The calendar side of the workout index: the day a workout file belongs to (from its start-time
// name), the bold days of the shown months, and the lookups the browser walks the index with.
namespace kestrun {

struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDay&) const = default;
};

// The day of a workout file: YYYYMMDD from the first 8 characters of its name. False when they
// are not 8 digits naming a real day, so such a file marks no day and matches none.
bool workout_file_date(std::string_view file_name, CalendarDay& day);

// Calls `visit` for every file node in index order: years, within a year its entries, within a
// month its files. Stops when `visit` returns false.
void for_each_file_node(LibraryIndex& index, const std::function<bool(LibraryNode&)>& visit);

// The day-state words of `count` months: word `offset` + j is month j after (year, month), the
// first month the calendar shows in full; bit d - 1 marks day d. With `offset` 1 the first word
// is a partly shown month before it, which never gets marks.
std::vector<uint32_t> day_mark_words(LibraryIndex& index, int year, int month, int count,
                                     int offset);

// The six weeks a month calendar shows for (year, month) with weeks that start on
// `first_day_of_week` (1 Monday to 7 Sunday): the first row always holds days of the month
// before, so 42 days from `first_shown`. `month_count` and `offset` are day_mark_words' arguments
// for the months the grid touches.
struct CalendarGrid {
    CalendarDay first_shown;
    CalendarDay last_shown;
    int month_count = 0;
    int offset = 0;
};
CalendarGrid calendar_grid(int year, int month, int first_day_of_week);

// The days of the grid of (year, month) that hold a workout, in date order (bold in the calendar).
std::vector<CalendarDay> calendar_marked_days(LibraryIndex& index, int year, int month,
                                              int first_day_of_week);

// The first file node of the day, or of that exact name (case included); null when none.
LibraryNode* find_file_by_day(LibraryIndex& index, const CalendarDay& day);
LibraryNode* find_file_by_name(LibraryIndex& index, std::string_view name);
// The node whose browser item is `item`; null when none (the tree was rebuilt since).
LibraryNode* find_node_by_item(LibraryIndex& index, const void* item);

}  // namespace kestrun
