/*
 * Runs the settings part of start-up. Old settings are migrated and Watch.ini is loaded, and a
 * data-path override from the command line is applied to the settings and the library state for
 * this run only. The Data Path step is then confirmed and the current user is loaded. Last, the
 * file is completed with any missing keys, using the stored data path rather than the override.
 * settings_file_complete checks, key by key, that the global section and the current user's
 * section hold a value.
 */
#include "settings/settings_start.h"

#include <filesystem>

#include "settings/data_path.h"
#include "settings/library_state.h"
#include "settings/migration.h"
#include "settings/settings_ini.h"
#include "settings/settings_store.h"

namespace kestrun {

void begin_settings_start(AppSettings& settings) {
    MigrateOldSettings();
    LoadSettings(settings);
}

int run_settings_start(AppSettings& settings, const StartOverrides& overrides) {
    begin_settings_start(settings);
    // Kept before any override replaces settings.data_path, so the completed file gets the stored
    // path back.
    const std::string stored_data_path = settings.data_path;
    if (!overrides.data_path.empty()) {
        // A relative folder is taken from the working folder, as a shell user means it.
        std::error_code error;
        // This overload reports failure through error instead of throwing. On failure the override
        // is used as given.
        std::string path = std::filesystem::absolute(overrides.data_path, error).string();
        if (error)
            path = overrides.data_path;
        // Trailing slashes are removed but a lone "/" stays, e.g. "/data/x//" becomes "/data/x".
        // LoadSettings trims the stored path the same way.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        settings.data_path = path;
        library_state().set_data_path(path);
    }
    DataPathStart start(settings, true);
    // confirm runs only when begin returns true. Otherwise the run goes on with the data path as
    // it stands.
    if (start.begin())
        start.confirm();
    load_current_user(settings);
    // The overrides are for this run only: the completed file keeps the stored data path.
    AppSettings stored = settings;
    stored.data_path = stored_data_path;
    complete_settings_file(stored);
    // Set after load_current_user, so the override replaces the activity chosen there.
    if (overrides.has_activity)
        library_state().set_current_activity(overrides.activity);
    return 0;
}

bool settings_file_complete(const AppSettings& settings) {
    // "Current_User" may be empty before the first user is fixed; every other key has a value.
    static constexpr const char* kSavedGlobalKeys[] = {"ID_GPS",
                                                       "ID_HR",
                                                       "ID_Watch",
                                                       "FunctionFlags",
                                                       "Trainvault",
                                                       "ProxyEnable",
                                                       "AutoDetectProxySettings",
                                                       "ProxyPort",
                                                       "FactoryMode",
                                                       "Unit_Distance",
                                                       "Unit_Speed",
                                                       "Unit_Height",
                                                       "Unit_Weight",
                                                       "Unit_Pressure",
                                                       "Unit_Temperature",
                                                       "Format_Time",
                                                       "VSPortEnable",
                                                       "VSPort",
                                                       "TimeZone",
                                                       "AutoClear",
                                                       "DataPath",
                                                       "LastCOM",
                                                       "SmartUpdate",
                                                       "AutoClearFlash",
                                                       "DownloadWorkout"};
    std::string text;
    for (const char* key : kSavedGlobalKeys) {
        // A key whose value is empty reads as absent, so it also marks the file as incomplete.
        if (read_global_text(key, text) != 0)
            return false;
    }
    // Without a current user only the global keys are checked. With one, "Current_User" and five
    // keys of that user's section must also hold values.
    if (!settings.current_user.empty()) {
        if (read_global_text("Current_User", text) != 0)
            return false;
        for (const char* key : {"GraphType", "Unit_DistSpeed", "HR_FT", "KsView", "GE"}) {
            if (read_section_text(settings.current_user, key, text) != 0)
                return false;
        }
    }
    return true;
}

int complete_settings_file(const AppSettings& settings) {
    if (settings_file_complete(settings))
        return 0;
    SaveSettings(settings);
    return 1;
}

}  // namespace kestrun
