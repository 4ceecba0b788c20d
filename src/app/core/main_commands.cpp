/*
 * Builds the main menu as plain data from the string table. Each item's text is looked up in the
 * current language when the menu is built; an item with empty text and command 0 is a separator.
 */
#include "app/core/main_commands.h"

#include "settings/language.h"
#include "ui/string_ids.h"

namespace kestrun {

// The texts are read at each call, so calling it again after a language change picks up the new
// texts.
std::vector<MenuModel> build_main_menu(bool packet_dump) {
    std::vector<MenuModel> menus = {
        {GetText(kStrMenuFile),
         {{GetText(kStrMenuImport), kCmdImport},
          {GetText(kStrImportFolderMenu), kCmdImportFolder},
          {GetText(kStrMenuExport), kCmdExport},
          {"", 0},
          {GetText(kStrMenuExit), kCmdExit}}},
        {GetText(kStrMenuView),
         {{GetText(kStrMenuRefresh), kCmdRefresh},
          {GetText(kStrOverviewTitle), kCmdTrainingSummary}}},
        {GetText(kStrMenuDataTransfer),
         {{GetText(kStrMenuReceiveWatchData), kCmdReceiveWatchData}}},
        {GetText(kStrMenuSetting), {{GetText(kStrMenuOption), kCmdOption}}},
        {GetText(kStrMenuHelp),
         {{GetText(kStrMenuQuickGuide), kCmdQuickGuide}, {GetText(kStrMenuAbout), kCmdAbout}}},
    };
    // The DEBUG menu is appended last, after Help, and only when the packet-dump switch is on.
    if (packet_dump) {
        menus.push_back({GetText(kStrMenuDebug),
                         {{GetText(kStrMenuPacket), kCmdPacket},
                          {"", 0},
                          {GetText(kStrBurnInTest), kCmdBurnInTest},
                          {GetText(kStrResetToNormalMode), kCmdResetToNormalMode}}});
    }
    return menus;
}

}  // namespace kestrun
