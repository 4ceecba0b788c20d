#include <string>

#include "cli.h"
#include "settings/current_settings.h"
#include "workout/import.h"
#include "workout/library.h"

namespace kestrun::cli {
namespace {

// Message boxes break lines with CR LF; a terminal wants LF. Every other control character, in a
// file name for one, is shown as an escape.
std::string terminal_text(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out += escape_controls(std::string_view(text).substr(start, at - start)) + "\n";
    return out + escape_controls(std::string_view(text).substr(start));
}

}  // namespace

int cmd_import(CliContext& context) {
    const std::string& path = context.args[0];
    if (check_input_file(context, path) != 0)
        return 1;
    scan_library();
    ImportResult result = import_workout(path, current_unit_system().time_zone_offset);
    if (result.outcome == LibraryOutcome::kDone) {
        std::fprintf(context.out, "%s\n", terminal_text(result.message.text).c_str());
        return 0;
    }
    if (!result.message.empty())
        return fail(context, terminal_text(result.message.text));
    return fail(context, "kestrun-cli: cannot import " + escape_controls(path));
}

}  // namespace kestrun::cli
