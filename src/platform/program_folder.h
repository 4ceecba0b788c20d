#pragma once

#include <string>
#include <string_view>

namespace kestrun {

// Where the program finds its own files. One rule decides, from the folder of the running
// executable:
// - KESTRUN_PROGRAM_DIR set and not empty: everything lives in that folder.
// - Installed, that is the executable sits in a prefix's "bin/" and "<prefix>/share/kestrun/"
//   exists: the read-only files (Lang/, HtmlHelp/) come from "<prefix>/share/kestrun", and the
//   settings (Watch.ini, old.ini) live in "$XDG_CONFIG_HOME/kestrun" (default ~/.config/kestrun),
//   because the prefix is not the user's to write and the user's settings must survive upgrades.
// - Otherwise (a build folder): everything lives beside the executable.
// Folders are given without a trailing slash.
struct ProgramFolders {
    std::string files;     // Lang/, HtmlHelp/
    std::string settings;  // Watch.ini, old.ini
};

// The rule itself, on given inputs: the executable's folder, the value of KESTRUN_PROGRAM_DIR
// (empty when unset) and the XDG configuration folder. Looks only at whether
// "<prefix>/share/kestrun" is a folder.
ProgramFolders resolve_program_folders(std::string_view executable_folder,
                                       std::string_view override_folder,
                                       std::string_view config_home);

// The folder of the running executable (from /proc/self/exe), "." when it cannot be read.
std::string executable_folder();

// The rule applied to this process and its environment.
ProgramFolders program_folders();

// The folder of the read-only program files (Lang/, HtmlHelp/).
std::string program_folder();
// program_folder() + "/" + name
std::string program_file_path(std::string_view name);

// The folder of Watch.ini and old.ini; created when it does not exist yet.
std::string program_settings_folder();
// program_settings_folder() + "/" + name
std::string program_settings_file_path(std::string_view name);

}  // namespace kestrun
