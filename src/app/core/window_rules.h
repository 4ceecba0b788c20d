#pragma once

#include <array>
#include <cstdint>
#include <string>

// Rules of the main window that hold without a window: the start switch, the status panes and
// the sizing rule.
namespace kestrun {

// The whole command line after the program name equals "/startup", without regard to case: the
// program starts hidden, initialises, saves and ends by itself.
bool is_startup_command_line(const std::string& command_line);

struct StatusPane {
    int indicator = 0;
    int width = 0;  // pixels; the last pane stretches
};
// The panes in order: the page's texts, the version, the burn-in or watch text, the watch's serial
// port, its line rate, the page's information.
enum StatusPaneIndex {
    kPanePage = 0,
    kPaneVersion,
    kPaneWatch,
    kPanePort,
    kPaneLineRate,
    kPaneDebug
};
inline constexpr std::array<StatusPane, 6> kStatusPanes = {
    {{102, 200}, {107, 200}, {106, 100}, {103, 60}, {105, 60}, {112, 50}}};

inline constexpr int kMinWindowWidth = 641;
inline constexpr int kMinWindowHeight = 548;
inline constexpr int kSizingGrid = 20;

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const WindowRect&) const = default;
};

// The edges being dragged, as a bit set.
enum SizingEdge : unsigned {
    kEdgeLeft = 1u << 0,
    kEdgeTop = 1u << 1,
    kEdgeRight = 1u << 2,
    kEdgeBottom = 1u << 3,
};

// While an edge is dragged: the right and bottom coordinates are cut down to multiples of 20;
// then a width or height at or below the minimum is set to 641 by 548 by moving the dragged edge.
// Both sizes are clamped when both are too small in the same step.
WindowRect apply_sizing_rule(WindowRect rect, unsigned edges);

// The window placement record the save stores ("WindowPlacement"): length 44, flags 0, show
// state (3 maximised, else 1), minimised and maximised positions -1 (none), then the normal
// rectangle; eleven 32-bit little-endian values.
std::array<uint8_t, 44> window_placement_record(bool maximised, const WindowRect& normal);

}  // namespace kestrun
