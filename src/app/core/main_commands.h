#pragma once

#include <string>
#include <vector>

// The main window's commands and its menu, built at run time from the string table in the
// current language.
namespace kestrun {

enum MainCommand : int {
    kCmdSystemAbout = 16,
    kCmdOption = 32771,
    kCmdAbout = 32772,
    kCmdExit = 32773,
    kCmdImport = 32784,
    kCmdReceiveWatchData = 32792,
    kCmdRefresh = 32793,
    kCmdExport = 32794,
    kCmdQuickGuide = 32799,
    kCmdPacket = 32821,
    kCmdBurnInTest = 32822,
    kCmdResetToNormalMode = 32823,
    kCmdTrainingSummary = 31300,  // View > "Training summary"
    // File > Import folder; numbered from its text's id, clear of the system's command ids.
    kCmdImportFolder = 31114,
};

struct MenuItemModel {
    std::string text;  // empty: a separator
    int command = 0;
};

struct MenuModel {
    std::string title;
    std::vector<MenuItemModel> items;
};

// File, View, Data transfer, Setting and Help in the current language; "DEBUG" with Packet, a
// separator, Burn in test and Reset to normal mode when `packet_dump` is set.
std::vector<MenuModel> build_main_menu(bool packet_dump);

}  // namespace kestrun
