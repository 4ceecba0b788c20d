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
