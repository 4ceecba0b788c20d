#pragma once

#include <string>
#include <vector>

// The browser page's stored control layout ("ControlsPos"): one "id,left,top,right,bottom" entry
// per control id of a fixed list, joined with "|".
namespace kestrun {

struct ControlRect {
    int id = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The control ids of the stored layout, in their order.
const std::vector<int>& layout_control_ids();

// Entries for every id of layout_control_ids(), taking each rectangle from `controls` (the
// screen rectangles of the controls the page has) and 0,0,0,0 for an id it has not.
std::string controls_layout_text(const std::vector<ControlRect>& controls);

}  // namespace kestrun
