#include "app/core/window_rules.h"

#include "platform/text_encoding.h"

namespace kestrun {

bool is_startup_command_line(const std::string& command_line) {
    return equals_ignoring_case(command_line, "/startup");
}

namespace {

int cut_to_grid(int value) {
    const int rest = value % kSizingGrid;
    return rest < 0 ? value - rest - kSizingGrid : value - rest;
}

}  // namespace

WindowRect apply_sizing_rule(WindowRect rect, unsigned edges) {
    rect.right = cut_to_grid(rect.right);
    rect.bottom = cut_to_grid(rect.bottom);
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

}  // namespace kestrun
