/*
 * Applies the Data Path dialog's rules and creates the single user's folders. begin names the user
 * and confirms at once when that user's folder already exists. choose_data_path keeps the
 * settings, the library state and Watch.ini in step. confirm creates the folders through
 * CreateUserFolder before it makes the user current, and load_current_user then loads that user's
 * profile and KML options.
 */
#include "settings/data_path.h"

#include <filesystem>

#include "platform/text_encoding.h"
#include "settings/current_settings.h"
#include "settings/kml_options.h"
#include "settings/library_state.h"
#include "settings/settings_ini.h"
#include "settings/settings_store.h"

namespace kestrun {

namespace {

// Errors land in `error` instead of throwing; the result comes from is_directory, so a folder that
// already existed counts as made.
bool make_folder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

}  // namespace

int CreateUserFolder(const std::string& user_name) {
    if (user_name.empty())
        return -1;
    // The folder is computed on a copy of the library paths, so the shared state keeps its user
    // name until confirm sets it.
    LibraryPaths paths = library_state().paths();
    paths.user_name = user_name;
    const std::string folder = paths.user_folder();
    if (!make_folder(folder))
        return -2;
    if (!make_folder(folder + "/ActivityLib") || !make_folder(folder + "/PathLib"))
        return -2;
    return 0;
}

DataPathStart::DataPathStart(AppSettings& settings, bool program_start)
    : settings_(settings), program_start_(program_start) {}

bool DataPathStart::begin() {
    settings_.current_user = std::string(kUserName);
    library_state().set_user_name(settings_.current_user);
    std::error_code error;
    std::string user_folder = settings_.data_path + "/" + std::string(kUserName);
    if (std::filesystem::is_directory(user_folder, error)) {
        // begin returns false whatever confirm returns; the caller learns from confirmed() whether
        // the folders were made.
        confirm();
        return false;
    }
    return true;
}

void DataPathStart::choose_data_path(std::string path) {
    // Trailing slashes are cut but a lone "/" is kept; for example "/data//" becomes "/data". An
    // empty path changes nothing.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return;
    settings_.data_path = path;
    library_state().set_data_path(path);
    write_global_text("DataPath", path);
}

void DataPathStart::reset_to_default() {
    choose_data_path(default_data_path());
}

std::string DataPathStart::user_folder() const {
    return settings_.data_path + "/" + utf8_prefix_units(kUserName, kUserNameLength);
}

int DataPathStart::confirm() {
    const std::string user = utf8_prefix_units(kUserName, kUserNameLength);
    const int made = CreateUserFolder(user);
    if (made != 0)
        return made;
    settings_.current_user = user;
    library_state().set_user_name(user);
    confirmed_ = true;
    // Only at program start is the user's last activity read from the profile and restored.
    if (program_start_) {
        UserProfile profile = LoadUserProfile(user, library_state().user_folder());
        library_state().set_current_activity(profile.last_activity);
    }
    return 0;
}

// The KML options are loaded after derive_unit_fields has had `settings`, so they see the unit
// system it leaves.
void load_current_user(AppSettings& settings) {
    UserProfile profile = LoadUserProfile(settings.current_user, library_state().user_folder());
    set_current_user_profile(profile);
    derive_unit_fields(settings, profile);
    set_current_kml_options(LoadKmlOptions(settings.current_user, settings.unit_system()));
}

}  // namespace kestrun
