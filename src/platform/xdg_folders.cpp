/*
 * Finds the user's standard folders from the XDG environment variables, falling back to folders
 * under the home folder. home_folder is the base of every default. documents_folder also reads
 * XDG_DOCUMENTS_DIR from user-dirs.dirs in the configuration folder, through read_whole_file with
 * a size bound.
 */
#include "platform/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/atomic_file.h"

namespace kestrun {

namespace {

std::string env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// 64 KiB.
constexpr std::size_t kMaxUserDirsBytes = 64u << 10;

// One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents". Only "$HOME/..." and absolute
// paths are meaningful there.
std::string documents_from_user_dirs(const std::string& home) {
    // A settings file of a few lines; a bigger one, or one that is no regular file, is not read.
    std::string text;
    if (read_whole_file(config_home_folder() + "/user-dirs.dirs", text, kMaxUserDirsBytes) != 0)
        return {};
    std::istringstream in(text);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        // Only lines that start exactly with the key count. The first such line decides, even when
        // its value is refused.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Documents" becomes home + "/Documents". A value with no leading slash, such as
        // "Documents", gives empty, so documents_folder falls back to home.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (value.empty() || value.front() != '/')
            return {};
        return without_trailing_slash(value);
    }
    return {};
}

}  // namespace

std::string home_folder() {
    std::string home = env_or_empty("HOME");
    if (home.empty()) {
        // When HOME is unset or empty, the password entry of the real user id is used, and "/tmp"
        // comes last.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    if (home.empty())
        home = "/tmp";
    return without_trailing_slash(home);
}

std::string cache_home_folder() {
    std::string dir = env_or_empty("XDG_CACHE_HOME");
    // An empty or relative value is ignored and the default applies.
    if (!dir.empty() && dir.front() == '/')
        return without_trailing_slash(dir);
    return home_folder() + "/.cache";
}

std::string config_home_folder() {
    std::string dir = env_or_empty("XDG_CONFIG_HOME");
    if (!dir.empty() && dir.front() == '/')
        return without_trailing_slash(dir);
    return home_folder() + "/.config";
}

std::string common_app_data_folder() {
    std::string dir = env_or_empty("XDG_DATA_HOME");
    if (!dir.empty() && dir.front() == '/')
        return without_trailing_slash(dir);
    return home_folder() + "/.local/share";
}

std::string documents_folder() {
    std::string home = home_folder();
    std::string documents = documents_from_user_dirs(home);
    // Any failure in user-dirs.dirs gives empty, which falls back to the home folder.
    return documents.empty() ? home : documents;
}

}  // namespace kestrun
