// The main window's rules that hold without a window.
#include <gtest/gtest.h>

#include "app/core/window_rules.h"

namespace kestrun {
namespace {

// A line counts as the start switch only when the whole of it is "/startup" in any mix of case: a
// leading space, a missing slash, a trailing word or extra letters each make it an ordinary start.
TEST(StartSwitch, WholeCommandLineComparedWithoutRegardToCase) {
    const std::pair<const char*, bool> cases[] = {
        {"/startup", true},    {"/STARTUP", true},   {"/StartUp", true}, {"", false},
        {"/startup x", false}, {" /startup", false}, {"startup", false}, {"/startupx", false},
    };
    for (const auto& [line, hidden] : cases)
        EXPECT_EQ(is_startup_command_line(line), hidden) << '"' << line << '"';
}

// Each case names the dragged edges; worked from the cases, a dragged edge lands on a multiple of
// 20 (right 913 becomes 900), and a rectangle below 641 wide or 548 high is pushed back out on the
// dragged side (left 300 with right 900 moves to 259).
TEST(SizingRule, CutsToTheGridAndStopsAtTheMinimumOnTheDraggedEdge) {
    struct Case {
        const char* what;
        WindowRect in;
        unsigned edges;
        WindowRect out;
    };
    // In the first case the bottom also comes down from 707 to 700 though only the right edge is
    // dragged; in the last, 641 is kept rather than cut to 640, which would fall below the
    // minimum.
    const Case cases[] = {
        {"right edge ends on a multiple of 20", {13, 7, 913, 707}, kEdgeRight, {13, 7, 900, 700}},
        {"bottom dragged upward stops at 548", {0, 0, 800, 500}, kEdgeBottom, {0, 0, 800, 548}},
        {"top dragged down stops at 548", {0, 200, 800, 700}, kEdgeTop, {0, 152, 800, 700}},
        {"left dragged right stops at 641", {300, 0, 900, 600}, kEdgeLeft, {259, 0, 900, 600}},
        {"right dragged left stops at 641", {10, 0, 600, 600}, kEdgeRight, {10, 0, 651, 600}},
        {"corner inward stops both sizes",
         {0, 0, 400, 300},
         kEdgeRight | kEdgeBottom,
         {0, 0, 641, 548}},
        {"top-left corner inward",
         {500, 400, 900, 700},
         kEdgeLeft | kEdgeTop,
         {259, 152, 900, 700}},
        {"exactly the minimum counts as too small", {0, 0, 641, 600}, kEdgeRight, {0, 0, 641, 600}},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since all cases run in one test.
        SCOPED_TRACE(c.what);
        const WindowRect got = apply_sizing_rule(c.in, c.edges);
        EXPECT_EQ(got.left, c.out.left);
        EXPECT_EQ(got.top, c.out.top);
        EXPECT_EQ(got.right, c.out.right);
        EXPECT_EQ(got.bottom, c.out.bottom);
    }
}

// The normal record is compared byte for byte; for the maximised one only the show state and the
// four bytes at offset 28 are checked, where the normal record holds its first rectangle value,
// 10.
TEST(PlacementRecord, ElevenLittleEndianValuesWithTheNormalRectangle) {
    const std::array<uint8_t, 44> normal = window_placement_record(false, {10, 20, 810, 620});
    const std::array<uint8_t, 44> expected = {
        44,   0,    0,    0,    0,    0,    0,    0,    1,    0,    0,    0,    0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 10,   0,
        0,    0,    20,   0,    0,    0,    0x2A, 0x03, 0,    0,    0x6C, 0x02, 0,    0};
    EXPECT_EQ(normal, expected);

    // Maximised: show state 3; a rectangle left of the first screen is stored negative.
    const std::array<uint8_t, 44> maximised = window_placement_record(true, {-1280, 0, -480, 600});
    EXPECT_EQ(maximised[8], 3);
    const std::array<uint8_t, 4> left = {0x00, 0xFB, 0xFF, 0xFF};
    EXPECT_TRUE(std::equal(left.begin(), left.end(), maximised.begin() + 28));
}

}  // namespace
}  // namespace kestrun
