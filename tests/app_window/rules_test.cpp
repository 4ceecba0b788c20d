/*
 * Checks start and settings rules that need the fixture's folders but no window. A first start on
 * an empty program folder must write a complete settings file while keeping a one-run data path
 * out of it. Saving the options must work without proxy fields, and with the same language and
 * folder must report no change. The desktop autostart entry is written, recognised and removed.
 * Each test reads stored keys back through the fixture's helpers.
 */
#include <filesystem>
#include <fstream>

#include "app/core/autostart.h"
#include "app/core/window_rules.h"
#include "app_fixture.h"
#include "platform/profile.h"
#include "settings/language.h"
#include "settings/options_session.h"
#include "settings/settings_ini.h"
#include "settings/settings_start.h"

namespace kestrun::testing {
namespace {

using SettingsStartTest = AppTest;

TEST_F(SettingsStartTest, CommandLineStartOnAnEmptyProgramFolderLeavesACompleteWatchIni) {
    AppSettings settings;
    StartOverrides overrides;
    // A data path for this run only; the stored DataPath must stay the default.
    overrides.data_path = dir_.file("for-this-run-only");
    ASSERT_EQ(run_settings_start(settings, overrides), 0);
    EXPECT_TRUE(settings_file_complete(settings));
    EXPECT_EQ(global_key("AutoClear"), "Y");
    EXPECT_EQ(global_key("LastCOM"), "-1");
    EXPECT_EQ(global_key("SmartUpdate"), "1");
    EXPECT_EQ(global_key("Current_User"), "user");
    // The override is not stored.
    EXPECT_EQ(global_key("DataPath"), data_path());
    EXPECT_EQ(user_key("KsView").substr(0, 8), "1,2,3,4,");
}

TEST_F(SettingsStartTest, OptionsSaveWithoutProxyFieldsIgnoresAnUnusableProxy) {
    AppSettings settings;
    settings.current_user = "user";
    settings.data_path = data_path();
    settings.proxy_enable = 1;
    settings.auto_detect_proxy = 0;
    EXPECT_EQ(check_proxy_settings(settings), 25002);  // a dialog with proxy fields would refuse

    OptionsSession session(settings);
    ASSERT_EQ(session.current_language_index(), -1);  // the built-in English is not listed
    // -1 keeps the built-in English, which has no index in the language list.
    const OptionsOutcome outcome = session.save_and_exit(-1);
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.message_id, 0);
    EXPECT_FALSE(outcome.language_changed);
    EXPECT_FALSE(outcome.data_path_changed);
}

TEST_F(SettingsStartTest, OptionsSameLanguageWritesLastLanguageWithoutAChange) {
    // Switching to French first puts a listed language in use, so the session finds its index.
    ASSERT_EQ(SelectLanguage({"fr.ini", "French", "Français", "fr", 1036}), 0);
    AppSettings settings;
    settings.current_user = "user";
    settings.data_path = data_path();
    OptionsSession session(settings);
    ASSERT_GE(session.current_language_index(), 0);
    session.choose_folder(data_path() + "/");  // the same folder, written with a slash
    const OptionsOutcome outcome = session.save_and_exit(session.current_language_index());
    EXPECT_TRUE(outcome.saved);
    EXPECT_FALSE(outcome.language_changed);
    EXPECT_FALSE(outcome.data_path_changed);
    // LastLanguage is still written though nothing changed.
    EXPECT_EQ(user_key("LastLanguage").substr(0, 7), "French ");
}

TEST_F(SettingsStartTest, AutostartEntryStartsTheProgramHiddenAndQuotesItsPath) {
    // A path with double quotes and a dollar sign, both special in a desktop entry's Exec line.
    const std::string executable = dir_.file("my \"apps\"/$kestrun");
    ASSERT_EQ(write_autostart_entry(executable), 0);
    // Lands under the XDG_CONFIG_HOME the fixture set.
    EXPECT_EQ(autostart_entry_path(), dir_.file("home/.config/autostart/kestrun.desktop"));
    EXPECT_TRUE(autostart_entry_starts(executable));
    const std::string text = autostart_entry_text(executable);
    // The path is quoted as a whole; each quote and dollar in it gets a backslash, itself doubled
    // by the entry file's string escaping, and /startup follows so the program starts hidden.
    EXPECT_NE(
        text.find("Exec=\"" + dir_.file("my \\\\\"apps\\\\\"/\\\\$kestrun") + "\" /startup\n"),
        std::string::npos)
        << text;
    // The check compares the executable, not merely whether an entry exists.
    EXPECT_FALSE(autostart_entry_starts(dir_.file("other")));
    ASSERT_EQ(remove_autostart_entry(), 0);
    EXPECT_FALSE(autostart_entry_starts(executable));
}

}  // namespace
}  // namespace kestrun::testing
