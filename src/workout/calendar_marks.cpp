/*
 * Derives a calendar day from the first eight characters of each workout file's name and works
 * with it over the library index. calendar_grid picks the months a six-week view touches,
 * day_mark_words sets one bit per day with a workout in each of those months, and
 * calendar_marked_days turns the bits back into days. Every walk goes through visit_nodes in index
 * order, and the finders return pointers into the index's own nodes.
 */
#include "workout/calendar_marks.h"

#include <chrono>

namespace kestrun {
namespace {

int two_or_four_digits(std::string_view text) {
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

// A folder is visited before its children. With files_only, a folder is not passed to visit but is
// still walked into. A false from visit is passed up, so every outer loop stops too.
bool visit_nodes(std::vector<LibraryNode>& nodes, const std::function<bool(LibraryNode&)>& visit,
                 bool files_only) {
    for (LibraryNode& node : nodes) {
        if (!node.is_folder || !files_only) {
            if (!visit(node))
                return false;
        }
        if (node.is_folder && !visit_nodes(node.children, visit, files_only))
            return false;
    }
    return true;
}

}  // namespace

bool workout_file_date(std::string_view file_name, CalendarDay& day) {
    if (file_name.size() < 8)
        return false;
    // All 8 characters must be digits before any is parsed, so the 4, 2 and 2 character pieces
    // hold nothing else.
    for (std::size_t i = 0; i < 8; ++i) {
        if (file_name[i] < '0' || file_name[i] > '9')
            return false;
    }
    CalendarDay d{two_or_four_digits(file_name.substr(0, 4)),
                  two_or_four_digits(file_name.substr(4, 2)),
                  two_or_four_digits(file_name.substr(6, 2))};
    // The day must lie from 1 to days_in_month's count, and `day` is written only on success.
    if (d.day < 1 || d.day > days_in_month(d.year, d.month))
        return false;
    day = d;
    return true;
}

void for_each_file_node(LibraryIndex& index, const std::function<bool(LibraryNode&)>& visit) {
    visit_nodes(index.years, visit, true);
}

std::vector<uint32_t> day_mark_words(LibraryIndex& index, int year, int month, int count,
                                     int offset) {
    std::vector<uint32_t> words(count > 0 ? static_cast<std::size_t>(count) : 0, 0);
    if (count <= 0 || month < 1 || month > 12)
        return words;
    // Months as a running number, so "j months after" needs no carrying.
    const long first = static_cast<long>(year) * 12 + (month - 1);
    for_each_file_node(index, [&](LibraryNode& node) {
        CalendarDay day;
        if (!workout_file_date(node.name, day))
            return true;
        long j = static_cast<long>(day.year) * 12 + (day.month - 1) - first;
        // A file before the first month gives a negative j, and one past the last word is skipped.
        // For example, day 15 of the month after (year, month) with offset 1 gives j 1 and sets
        // bit 14 of word 2.
        if (j >= 0 && offset + j < count)
            words[static_cast<std::size_t>(offset + j)] |= 1u << (day.day - 1);
        return true;
    });
    return words;
}

LibraryNode* find_file_by_day(LibraryIndex& index, const CalendarDay& wanted) {
    LibraryNode* found = nullptr;
    for_each_file_node(index, [&](LibraryNode& node) {
        CalendarDay day;
        if (workout_file_date(node.name, day) && day == wanted) {
            found = &node;
            return false;
        }
        return true;
    });
    return found;
}

LibraryNode* find_file_by_name(LibraryIndex& index, std::string_view name) {
    LibraryNode* found = nullptr;
    for_each_file_node(index, [&](LibraryNode& node) {
        if (node.name == name) {
            found = &node;
            return false;
        }
        return true;
    });
    return found;
}

LibraryNode* find_node_by_item(LibraryIndex& index, const void* item) {
    LibraryNode* found = nullptr;
    if (!item)
        return nullptr;
    visit_nodes(
        index.years,
        [&](LibraryNode& node) {
            if (node.tree_item == item) {
                found = &node;
                return false;
            }
            return true;
        },
        false);
    return found;
}

namespace {

CalendarDay to_calendar_day(std::chrono::sys_days days) {
    const std::chrono::year_month_day date(days);
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

}  // namespace

CalendarGrid calendar_grid(int year, int month, int first_day_of_week) {
    using namespace std::chrono;
    const sys_days first_of_month{std::chrono::year(year) / std::chrono::month(unsigned(month)) /
                                  1};
    // iso_encoding: Monday 1 to Sunday 7, as first_day_of_week counts.
    const int weekday_of_first = static_cast<int>(weekday(first_of_month).iso_encoding());
    // back is the number of days of the month before in the first row, from 1 to 7, so a month
    // that starts on first_day_of_week gets a whole week before it. For example, a Wednesday (3)
    // first with Monday weeks (1) gives 2.
    int back = (weekday_of_first - first_day_of_week + 7) % 7;
    if (back == 0)
        back = 7;
    CalendarGrid grid;
    const sys_days first_shown = first_of_month - days(back);
    grid.first_shown = to_calendar_day(first_shown);
    grid.last_shown = to_calendar_day(first_shown + days(41));
    // With back 1 to 7, first_shown lies in the month before and first_shown plus 41 days lies in
    // the month after, so this is 3.
    grid.month_count = (grid.last_shown.year - grid.first_shown.year) * 12 + grid.last_shown.month -
                       grid.first_shown.month + 1;
    // first_shown is day 22 or later of the month before, so this is 1 and word 0 stands for that
    // month.
    grid.offset = grid.first_shown.day != 1 ? 1 : 0;
    return grid;
}

std::vector<CalendarDay> calendar_marked_days(LibraryIndex& index, int year, int month,
                                              int first_day_of_week) {
    const CalendarGrid grid = calendar_grid(year, month, first_day_of_week);
    const std::vector<uint32_t> words =
        day_mark_words(index, year, month, grid.month_count, grid.offset);
    std::vector<CalendarDay> marked;
    int word_year = grid.first_shown.year;
    int word_month = grid.first_shown.month;
    // Word k is the k-th month after first_shown's month, so the year and month advance with k and
    // roll over after December.
    for (std::size_t k = 0; k < words.size(); ++k) {
        for (int d = 1; d <= 31; ++d) {
            if (words[k] & (1u << (d - 1)))
                marked.push_back({word_year, word_month, d});
        }
        if (++word_month > 12) {
            word_month = 1;
            ++word_year;
        }
    }
    return marked;
}

}  // namespace kestrun
