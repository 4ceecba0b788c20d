// The calendar rules of the workout index: the day of a file name and the bold days of the
// months a calendar shows.
#include <gtest/gtest.h>

#include "workout/calendar_marks.h"

namespace kestrun {
namespace {

LibraryNode file(std::string name) {
    LibraryNode node;
    node.name = std::move(name);
    node.file_type = kFileTypeTkl;
    return node;
}

LibraryNode folder(std::string name, std::vector<LibraryNode> children) {
    LibraryNode node;
    node.name = std::move(name);
    node.is_folder = true;
    node.children = std::move(children);
    return node;
}

TEST(CalendarMarks, DayOfAFileName) {
    struct Case {
        const char* name;
        bool valid;
        CalendarDay day;
    } cases[] = {
        {"20110207082550.tkl", true, {2011, 2, 7}},
        {"20000229000000.ss", true, {2000, 2, 29}},  // divisible by 400
        {"19000229000000.tkl", false, {}},           // divisible by 100 only
        {"20110230000000.tkl", false, {}},
        {"20111301000000.tkl", false, {}},
        {"20110200000000.tkl", false, {}},
        {"2011020.tkl", false, {}},
        {"notes.tkl", false, {}},
        {"2011-2-7xxxxxx.tkl", false, {}},
    };
    for (const Case& c : cases) {
        CalendarDay day;
        EXPECT_EQ(workout_file_date(c.name, day), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(day, c.day) << c.name;
        }
    }
}

TEST(CalendarMarks, WordsOfTheShownMonths) {
    LibraryIndex index;
    index.years.push_back(
        folder("2011", {folder("03", {file("20110301060000.tkl")}),
                        folder("02", {file("20110228235959.tkl"), file("20110207090000.tkl"),
                                      file("20110207082550.tkl"), file("notes.tkl")}),
                        folder("01", {file("20110131060000.tkl"), file("20110101060000.tkl")})}));
    // A file directly in a year folder marks its day too.
    index.years.push_back(folder("2010", {file("20101231120000.tkl")}));

    // February shown in full, January partly before it, March partly after it.
    std::vector<uint32_t> words = day_mark_words(index, 2011, 2, 3, 1);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], 0u) << "the partly shown month before never gets marks";
    EXPECT_EQ(words[1], (1u << 6) | (1u << 27));
    EXPECT_EQ(words[2], 1u << 0) << "the partly shown month after does";

    // Without a partly shown month first, across the turn of a year.
    words = day_mark_words(index, 2010, 12, 2, 0);
    EXPECT_EQ(words, (std::vector<uint32_t>{1u << 30, (1u << 0) | (1u << 30)}));
}

TEST(CalendarMarks, TheSixWeeksOfAMonthGrid) {
    struct Case {
        int year, month, first_day_of_week;
        CalendarDay first, last;
        int month_count, offset;
    } cases[] = {
        // February 2011 begins on a Tuesday: one Monday of January before it.
        {2011, 2, 1, {2011, 1, 31}, {2011, 3, 13}, 3, 1},
        // February 2015 begins on a Sunday: with Sunday first, a whole week of January before it.
        {2015, 2, 7, {2015, 1, 25}, {2015, 3, 7}, 3, 1},
        // March 2021 begins on a Monday: with Monday first, the row before is February's.
        {2021, 3, 1, {2021, 2, 22}, {2021, 4, 4}, 3, 1},
        // Across the turn of a year, weeks starting on Saturday.
        {2026, 1, 6, {2025, 12, 27}, {2026, 2, 6}, 3, 1},
        // The same February with Sunday first: two days of January.
        {2011, 2, 7, {2011, 1, 30}, {2011, 3, 12}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.year << "-" << c.month << " first " << c.first_day_of_week);
        const CalendarGrid grid = calendar_grid(c.year, c.month, c.first_day_of_week);
        EXPECT_EQ(grid.first_shown, c.first);
        EXPECT_EQ(grid.last_shown, c.last);
        EXPECT_EQ(grid.month_count, c.month_count);
        EXPECT_EQ(grid.offset, c.offset);
    }
}

TEST(CalendarMarks, MarkedDaysOfTheGrid) {
    LibraryIndex index;
    index.years.push_back(
        folder("2011", {folder("03", {file("20110301060000.tkl"), file("20110320060000.tkl")}),
                        folder("02", {file("20110207082550.tkl")}),
                        folder("01", {file("20110131060000.tkl"), file("20110130060000.tkl")})}));
    // February 2011 with Monday first: 31 January to 13 March. January is only partly shown, so
    // it gets no marks; March 20 lies beyond the grid's last day but is in a shown month's word.
    const std::vector<CalendarDay> marked = calendar_marked_days(index, 2011, 2, 1);
    EXPECT_EQ(marked, (std::vector<CalendarDay>{{2011, 2, 7}, {2011, 3, 1}, {2011, 3, 20}}));
}

TEST(CalendarMarks, LookupsWalkTheIndexInOrder) {
    LibraryIndex index;
    index.years.push_back(
        folder("2011", {folder("02", {file("20110207090000.tkl"), file("20110207082550.tkl")})}));
    index.years.push_back(folder("2010", {file("20100505120000.tkl")}));
    int handle = 0;
    index.years[1].children[0].tree_item = &handle;

    // Two workouts on a day: the first listed, the later start.
    EXPECT_EQ(find_file_by_day(index, {2011, 2, 7}), &index.years[0].children[0].children[0]);
    EXPECT_EQ(find_file_by_day(index, {2011, 2, 8}), nullptr);
    EXPECT_EQ(find_file_by_day(index, {2010, 5, 5}), &index.years[1].children[0]);
    EXPECT_EQ(find_file_by_name(index, "20110207082550.tkl"),
              &index.years[0].children[0].children[1]);
    EXPECT_EQ(find_file_by_name(index, "20110207082550.TKL"), nullptr) << "names match with case";
    EXPECT_EQ(find_node_by_item(index, &handle), &index.years[1].children[0]);
    EXPECT_EQ(find_node_by_item(index, nullptr), nullptr);
}

}  // namespace
}  // namespace kestrun
