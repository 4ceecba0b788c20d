/*
 * Builds the stored control-layout string from a fixed id list and whatever rectangles the page
 * supplies.
 */
#include "workout/page_layout.h"

#include "platform/text_format.h"

namespace kestrun {

const std::vector<int>& layout_control_ids() {
    // Built once on the first call and returned by reference, so every caller sees the same order.
    static const std::vector<int> kIds = {
        1118, 1023, 1120, 1121, 1063, 1028, 1039, 1126, 10000, 10001, 10002, 1011, 1012, 1014, 1024,
        1026, 1027, 1025, 1090, 1091, 1092, 1029, 1150, 1008,  1040,  1069,  1137, 1187, 1186, 1095,
        1097, 1096, 1098, 1153, 1190, 1191, 1183, 1070, 1217,  1276,  1278,  1277, 1266, 1280, 1156,
        1287, 1289, 1291, 1304, 1305, 1306, 1310, 1311, 1312,  1313,  1307,  1308};
    return kIds;
}

std::string controls_layout_text(const std::vector<ControlRect>& controls) {
    std::string text;
    for (int id : layout_control_ids()) {
        // An id the page lacks keeps these zeros, and with duplicate ids in controls the first
        // match wins: 1118 found at 10,20,30,40 and 1023 absent give
        // "1118,10,20,30,40|1023,0,0,0,0|...".
        ControlRect rect{id, 0, 0, 0, 0};
        for (const ControlRect& c : controls) {
            if (c.id == id) {
                rect = c;
                break;
            }
        }
        if (!text.empty())
            text += '|';
        text += format_text("%d,%d,%d,%d,%d", id, rect.left, rect.top, rect.right, rect.bottom);
    }
    return text;
}

}  // namespace kestrun
