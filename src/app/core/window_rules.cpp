/*
 * Rules of the main window that need no window: recognising the start switch, snapping and
 * clamping a dragged rectangle, and packing the saved placement record.
 */
#include "app/core/window_rules.h"

#include "platform/byte_order.h"
#include "platform/text_encoding.h"

namespace kestrun {

// The comparison ignores case, so "/STARTUP" matches, but any other argument next to the switch
// does not.
bool is_startup_command_line(const std::string& command_line) {
    return equals_ignoring_case(command_line, "/startup");
}

namespace {

// Rounds down to a multiple of 20 for negative values as well: 1013 gives 1000, and -7 gives -20.
int cut_to_grid(int value) {
    const int rest = value % kSizingGrid;
    return rest < 0 ? value - rest - kSizingGrid : value - rest;
}

}  // namespace

WindowRect apply_sizing_rule(WindowRect rect, unsigned edges) {
    rect.right = cut_to_grid(rect.right);
    rect.bottom = cut_to_grid(rect.bottom);
    // Example: left 0 and right 650 snap to 640, a width of 640. A dragged left edge then moves to
    // -1; otherwise the right edge moves to 641, which leaves it off the grid.
    if (rect.width() <= kMinWindowWidth) {
        if (edges & kEdgeLeft)
            rect.left = rect.right - kMinWindowWidth;
        else
            rect.right = rect.left + kMinWindowWidth;
    }
    if (rect.height() <= kMinWindowHeight) {
        if (edges & kEdgeTop)
            rect.top = rect.bottom - kMinWindowHeight;
        else
            rect.bottom = rect.top + kMinWindowHeight;
    }
    return rect;
}

// The three and the one are the maximised and normal show states; each -1 marks a position as
// absent.
std::array<uint8_t, 44> window_placement_record(bool maximised, const WindowRect& normal) {
    const int32_t fields[11] = {44, 0,           maximised ? 3 : 1, -1,           -1,           -1,
                                -1, normal.left, normal.top,        normal.right, normal.bottom};
    std::array<uint8_t, 44> record{};
    // Each value is written as four little-endian bytes at offset 4 × i.
    for (std::size_t i = 0; i < 11; ++i)
        write_u32_le(record.data() + 4 * i, static_cast<uint32_t>(fields[i]));
    return record;
}

}  // namespace kestrun
