#include <string>

#include "cli.h"
#include "platform/regular_file.h"
#include "settings/current_settings.h"
#include "ui/string_ids.h"
#include "workout/folder_import.h"
#include "workout/import.h"
#include "workout/library.h"
#include "workout/record_io.h"

namespace kestrun::cli {
namespace {

// GPX, TCX and FIT files are read as streams: their size alone never refuses them, only the
// points a track log holds. This bound only keeps a device file or a runaway link away.
constexpr uint64_t kMaxStreamedFileBytes = uint64_t{4} << 30;

// Message boxes break lines with CR LF; a terminal wants LF. Every other control character, in a
// file name for one, is shown as an escape.
std::string terminal_text(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out += escape_controls(std::string_view(text).substr(start, at - start)) + "\n";
    return out + escape_controls(std::string_view(text).substr(start));
}

// Converted kinds are read as streams: only a far larger bound applies to them.
int check_import_file(CliContext& context, const std::string& path) {
    return is_converted_workout_file(path) ? check_input_file(context, path, kMaxStreamedFileBytes)
                                           : check_input_file(context, path);
}

// The file's line with every control character of its texts shown as an escape.
std::string item_line(FolderImportItem item) {
    item.path = escape_controls(item.path);
    item.library_path = escape_controls(item.library_path);
    item.reason = escape_controls(item.reason);
    return folder_import_line(item);
}

// One line per file as it is done, then the counts; 1 when any file failed.
int import_folder(CliContext& context, const std::string& folder) {
    const std::vector<std::string> files = find_workout_files(folder);
    const FolderImportCounts counts =
        import_workout_files(files, current_unit_system().time_zone_offset,
                             [&](const FolderImportItem& item, std::size_t, std::size_t) {
                                 std::fprintf(context.out, "%s\n", item_line(item).c_str());
                                 std::fflush(context.out);
                                 return true;
                             });
    std::fprintf(context.out, "%s\n", folder_import_counts_line(counts).c_str());
    return counts.failed > 0 ? 1 : 0;
}

}  // namespace

int cmd_import(CliContext& context) {
    const std::string& path = context.args[0];
    scan_library();
    if (is_directory(path))
        return import_folder(context, path);
    if (check_import_file(context, path) != 0)
        return 1;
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
