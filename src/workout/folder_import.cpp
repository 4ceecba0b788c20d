/*
 * Imports a list of workout files one by one and reports each outcome as a line of text in the
 * current language. find_workout_files walks a folder tree into a sorted path list;
 * import_workout_files runs import_one on each, which sorts the library's result into imported,
 * skipped as already present, or failed with a one-line reason, and tallies the counts while a
 * progress callback may cancel the rest.
 */
#include "workout/folder_import.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/import.h"
#include "workout/record_io.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

bool is_workout_extension(const std::string& extension) {
    return extension == "fit" || extension == "gpx" || extension == "tcx" || extension == "tkl" ||
           extension == "ss";
}

// The reason of a failure message: its last paragraph (the first only says that it failed).
std::string reason_of(const std::string& text) {
    // For "Could not import.\r\n\r\nThe file is damaged." this gives "The file is damaged."; text
    // without a blank line is returned whole.
    const std::size_t at = text.rfind("\r\n\r\n");
    return at == std::string::npos ? text : text.substr(at + 4);
}

FolderImportItem import_one(const std::string& path, int32_t time_zone_offset) {
    FolderImportItem item;
    item.path = path;
    const ImportResult result = import_workout(path, time_zone_offset);
    item.library_path = result.library_path;
    if (result.outcome == LibraryOutcome::kDone) {
        item.outcome = FolderImportOutcome::kImported;
    } else if (result.outcome == LibraryOutcome::kRefused &&
               result.message.string_id == kStrFileExistError) {
        item.outcome = FolderImportOutcome::kSkipped;
    } else {
        item.outcome = FolderImportOutcome::kFailed;
        // An empty message still yields a reason, so the failure line never ends blank.
        item.reason = result.message.empty() ? GetText(kStrErrorImportingFile)
                                             : reason_of(result.message.text);
    }
    return item;
}

}  // namespace

std::string folder_import_line(const FolderImportItem& item) {
    switch (item.outcome) {
        case FolderImportOutcome::kImported:
            return format_text(GetText(kStrImportedAs).c_str(), item.path.c_str(),
                               item.library_path.c_str());
        case FolderImportOutcome::kSkipped:
            return format_text(GetText(kStrImportSkipped).c_str(), item.path.c_str(),
                               item.library_path.c_str());
        case FolderImportOutcome::kFailed:
            break;
    }
    return format_text(GetText(kStrImportFailed).c_str(), item.path.c_str(), item.reason.c_str());
}

std::string folder_import_counts_line(const FolderImportCounts& counts) {
    return format_text(GetText(kStrImportCounts).c_str(), static_cast<unsigned>(counts.imported),
                       static_cast<unsigned>(counts.skipped), static_cast<unsigned>(counts.failed));
}

std::vector<std::string> find_workout_files(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code forms keep the walk from throwing: a folder that cannot be opened yields no
    // files, and an error while advancing ends the walk with the files found so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // A failed type check reads as not a regular file, so that entry is passed over.
        std::error_code type_ec;
        if (it->is_regular_file(type_ec) && is_workout_extension(file_extension(it->path())))
            files.push_back(it->path().string());
    }
    // Sorting gives the same import order on every run, whatever order the file system lists
    // entries in.
    std::sort(files.begin(), files.end());
    return files;
}

FolderImportCounts import_workout_files(const std::vector<std::string>& files,
                                        int32_t time_zone_offset,
                                        const FolderImportProgress& progress) {
    FolderImportCounts counts;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FolderImportItem item = import_one(files[i], time_zone_offset);
        switch (item.outcome) {
            case FolderImportOutcome::kImported:
                ++counts.imported;
                break;
            case FolderImportOutcome::kSkipped:
                ++counts.skipped;
                break;
            case FolderImportOutcome::kFailed:
                ++counts.failed;
                break;
        }
        if (progress && !progress(item, i + 1, files.size())) {
            // Stopping after the last file does not count as cancelled, since nothing was left
            // undone.
            counts.cancelled = i + 1 < files.size();
            break;
        }
    }
    return counts;
}

}  // namespace kestrun
