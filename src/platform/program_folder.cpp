/*
 * Decides which folders hold the program's read-only files and its settings, and builds paths
 * inside them. program_folders gathers three inputs (the executable's folder, KESTRUN_PROGRAM_DIR
 * and the XDG configuration folder) and hands them to resolve_program_folders. That function
 * applies the rule on the strings alone, apart from one check that a folder exists. The path
 * helpers build on its result, and only program_settings_folder creates anything on disk.
 */
#include "platform/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/xdg_folders.h"

namespace kestrun {

namespace {

// A lone "/" is kept, so the root stays the root while "/opt/bin///" becomes "/opt/bin".
std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Adds a slash only when one is missing, so "/" joined with "x" gives "/x", not "//x"; an empty
// folder also gives "/x".
std::string joined(std::string folder, std::string_view name) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    folder += name;
    return folder;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "<prefix>" of "<prefix>/bin"; empty when the folder is not called "bin".
std::string prefix_of_bin(const std::string& folder) {
    // Examples: "/usr/bin" gives "/usr", "/bin" gives "/", a bare "bin" gives ".", and "/usr/sbin"
    // gives empty because its last part is "sbin".
    auto slash = folder.rfind('/');
    std::string_view last = slash == std::string::npos ? std::string_view(folder)
                                                       : std::string_view(folder).substr(slash + 1);
    if (last != "bin")
        return {};
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return folder.substr(0, slash);
}

std::string override_from_environment() {
    const char* value = std::getenv("KESTRUN_PROGRAM_DIR");
    return value ? std::string(value) : std::string();
}

}  // namespace

ProgramFolders resolve_program_folders(std::string_view executable_folder,
                                       std::string_view override_folder,
                                       std::string_view config_home) {
    // A non-empty override takes both roles, whether or not that folder exists.
    if (!override_folder.empty()) {
        std::string folder = without_trailing_slash(std::string(override_folder));
        return {folder, folder};
    }
    std::string beside = without_trailing_slash(std::string(executable_folder));
    std::string prefix = prefix_of_bin(beside);
    // Counts as installed only when the executable is in a folder named bin and
    // <prefix>/share/kestrun exists. For example, "/usr/local/bin" with "/usr/local/share/kestrun"
    // present gives files there and settings in config_home + "/kestrun".
    if (!prefix.empty()) {
        std::string shared = joined(prefix, "share/kestrun");
        if (is_folder(shared))
            return {shared, joined(without_trailing_slash(std::string(config_home)), "kestrun")};
    }
    // Any other case, including a bin folder with no share folder, keeps files and settings beside
    // the executable.
    return {beside, beside};
}

std::string executable_folder() {
    std::vector<char> buffer(4096);
    // One byte is left spare, and the string is built from the count n because readlink adds no
    // terminator. A failure or an empty result gives ".".
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return ".";
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    auto slash = exe.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // An executable directly under the root gives "/" rather than an empty folder.
    if (slash == 0)
        return "/";
    return exe.substr(0, slash);
}

// The environment and the configuration folder are read again on every call, so changes to them
// show on the next call.
ProgramFolders program_folders() {
    return resolve_program_folders(executable_folder(), override_from_environment(),
                                   config_home_folder());
}

std::string program_folder() {
    return program_folders().files;
}

std::string program_file_path(std::string_view name) {
    return joined(program_folder(), name);
}

std::string program_settings_folder() {
    std::string folder = program_folders().settings;
    // A failure to create the folder is swallowed by the error_code. The name is returned anyway,
    // and a later write into it is where the failure shows.
    if (!is_folder(folder)) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
    }
    return folder;
}

std::string program_settings_file_path(std::string_view name) {
    return joined(program_settings_folder(), name);
}

}  // namespace kestrun
