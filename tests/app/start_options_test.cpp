// The window's start options: what they take, what they leave for the start switch, and the
// lines a wrong one prints.
#include <gtest/gtest.h>

#include "app/core/start_options.h"

namespace kestrun {
namespace {

TEST(StartOptions, SelectAndTabAreTakenAndTheRestLeftInOrder) {
    struct Case {
        std::vector<std::string> args;
        std::string command_line, select;
        StartTab tab;
    };
    const Case cases[] = {
        {{}, "", "", StartTab::kNone},
        {{"/startup"}, "/startup", "", StartTab::kNone},
        {{"--select", "20261128081000.tkl"}, "", "20261128081000.tkl", StartTab::kNone},
        {{"--tab", "map", "--select", "a.tkl"}, "", "a.tkl", StartTab::kMap},
        {{"--tab", "laps"}, "", "", StartTab::kLaps},
        {{"--tab", "chart"}, "", "", StartTab::kChart},
        // The later one wins, as with most programs.
        {{"--select", "a.tkl", "--select", "b.tkl"}, "", "b.tkl", StartTab::kNone},
        // A file name that looks like an option is still the value.
        {{"--select", "--tab"}, "", "--tab", StartTab::kNone},
        {{"x", "--select", "a.tkl", "y"}, "x y", "a.tkl", StartTab::kNone},
    };
    for (const Case& c : cases) {
        StartOptions options;
        std::string error;
        ASSERT_EQ(parse_start_options(c.args, options, error), 0);
        EXPECT_EQ(options.command_line, c.command_line);
        EXPECT_EQ(options.select, c.select);
        EXPECT_EQ(options.tab, c.tab);
    }
}

TEST(StartOptions, MissingValueOrUnknownTabIsRefusedWithALine) {
    const std::tuple<std::vector<std::string>, int, std::string> cases[] = {
        {{"--select"}, kStartOptionsMissingValue, "--select needs a value"},
        {{"--tab"}, kStartOptionsMissingValue, "--tab needs a value"},
        {{"--tab", "Map"}, kStartOptionsBadTab, "--tab takes laps, chart or map, not \"Map\""},
        {{"--tab", ""}, kStartOptionsBadTab, "--tab takes laps, chart or map, not \"\""},
    };
    for (const auto& [args, code, line] : cases) {
        StartOptions options;
        std::string error;
        EXPECT_EQ(parse_start_options(args, options, error), code);
        EXPECT_EQ(error, line);
    }
}

}  // namespace
}  // namespace kestrun
