/*
 * Writes, removes and checks the desktop session's autostart entry. The entry's Exec line is built
 * by quoted_argument, and the check rebuilds the same line to compare with, so the writer and the
 * checker agree only because both quote the path the same way.
 */
#include "app/core/autostart.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/xdg_folders.h"

namespace kestrun {

namespace {

// Desktop-entry quoting: inside the double quotes a quote, backtick, dollar or backslash gets a
// backslash; then every backslash of the value is written twice (the string escape of the format).
std::string quoted_argument(const std::string& text) {
    // Example: /opt/a$b becomes "/opt/a\$b" after the first pass, and "/opt/a\\$b" once the second
    // pass doubles the backslash.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

}  // namespace

std::string autostart_entry_path() {
    return config_home_folder() + "/autostart/kestrun.desktop";
}

std::string autostart_entry_text(const std::string& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kestrun\n"
           "Comment=Start Kestrun with the desktop session\n"
           "Exec=" +
           quoted_argument(executable) +
           " /startup\n"
           "Icon=kestrun\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// A failure to create the folder is ignored here; the atomic write then fails, and every nonzero
// result from it becomes -2.
int write_autostart_entry(const std::string& executable) {
    const std::filesystem::path path = autostart_entry_path();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::string text = autostart_entry_text(executable);
    return write_file_atomically(path.string(), std::string_view(text)) == 0 ? 0 : -2;
}

// The result comes from checking existence after the removal, so a missing entry also gives 0.
int remove_autostart_entry() {
    std::error_code error;
    std::filesystem::remove(autostart_entry_path(), error);
    return std::filesystem::exists(autostart_entry_path(), error) ? -2 : 0;
}

bool autostart_entry_starts(const std::string& executable) {
    std::ifstream in(autostart_entry_path());
    if (!in)
        return false;
    // The match is exact and whole-line, so an entry for another path, or one that was quoted
    // differently, counts as not starting this executable.
    const std::string wanted = "Exec=" + quoted_argument(executable) + " /startup";
    std::string line;
    while (std::getline(in, line)) {
        if (line == wanted)
            return true;
    }
    return false;
}

}  // namespace kestrun
