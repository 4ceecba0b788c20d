/*
 * Answers desktop lookups from the running system. Executables are checked with stat and access,
 * and programs are searched along PATH. The default application comes from running xdg-mime
 * through a shell pipe, with its argument first checked against a narrow character set.
 */
#include "platform/desktop_lookup.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kestrun {
namespace {

// MIME types are tokens like "application/vnd.google-earth.kml+xml"; anything else is refused
// before it reaches a command line.
bool is_mime_token(std::string_view text) {
    // 127 characters is the longest token accepted; an empty text is refused.
    if (text.empty() || text.size() > 127)
        return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '/' || c == '.' || c == '+' || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Only trailing newlines, carriage returns and spaces go; leading ones stay.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

bool PosixDesktopLookup::is_executable(const std::string& path) const {
    struct stat info {};
    // Needs a regular file (stat follows links) that this user may execute.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string PosixDesktopLookup::find_on_path(const std::string& program) const {
    // A name with a slash is a path, not something to search for; an empty name finds nothing.
    if (program.empty() || program.find('/') != std::string::npos)
        return {};
    const char* path = std::getenv("PATH");
    // An unset PATH is searched as empty, so nothing is found.
    std::string_view rest = path ? path : "";
    while (true) {
        auto colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        // Empty PATH entries, as in "/usr/bin::/bin", are skipped rather than taken as the current
        // folder; the first executable hit wins.
        if (!folder.empty()) {
            std::string candidate = std::string(folder) + "/" + program;
            if (is_executable(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

std::string PosixDesktopLookup::default_application(const std::string& mime_type) const {
    // Without xdg-mime on PATH no shell is started.
    if (!is_mime_token(mime_type) || find_on_path("xdg-mime").empty())
        return {};
    const std::string command = "xdg-mime query default " + mime_type + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string answer;
    char buffer[256];
    // A desktop file id is one short line; more is not read.
    while (answer.size() < 1024 && std::fgets(buffer, sizeof buffer, pipe))
        answer += buffer;
    int status = ::pclose(pipe);
    // A failed close, death by a signal or any non-zero exit means no answer, whatever was read.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    // Only the first line counts, without trailing line ends or spaces.
    answer = trimmed(answer.substr(0, answer.find('\n')));
    return answer;
}

}  // namespace kestrun
