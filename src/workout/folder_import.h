#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Importing every workout file of a folder and its subfolders at once, as a watch that appears
// as a USB drive keeps its activities. A file whose workout the library already has (the same
// start, so the same name) is skipped, not a failure.
namespace kestrun {

enum class FolderImportOutcome { kImported, kSkipped, kFailed };

struct FolderImportItem {
    std::string path;
    FolderImportOutcome outcome = FolderImportOutcome::kFailed;
    std::string library_path;  // imported: where it went; skipped: the workout already there
    std::string reason;        // failed: why, on one line
};

struct FolderImportCounts {
    std::size_t imported = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
    bool cancelled = false;
};

// The line that tells what became of a file: "PATH: imported as LIBRARY-PATH", "PATH: skipped,
// already in the library as LIBRARY-PATH" or "PATH: failed: REASON", in the current language.
std::string folder_import_line(const FolderImportItem& item);
// "N imported, N skipped, N failed" in the current language.
std::string folder_import_counts_line(const FolderImportCounts& counts);

// The files ending in ".fit", ".gpx", ".tcx", ".tkl" or ".ss" (any case) in `folder` and below,
// sorted by path. Links to folders are not followed, so a loop cannot hold the walk.
std::vector<std::string> find_workout_files(const std::string& folder);

// Called after each file with it and how many of `total` are done; false cancels the rest.
using FolderImportProgress =
    std::function<bool(const FolderImportItem& item, std::size_t done, std::size_t total)>;

// Imports each of `files` in turn, as File > Import imports one.
FolderImportCounts import_workout_files(const std::vector<std::string>& files,
                                        int32_t time_zone_offset,
                                        const FolderImportProgress& progress);

}  // namespace kestrun
