#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "workout/activities.h"

// File > Import: copies a workout file into the current workout folder, in the year and month
// folders of its start, under its start-time name. The content is copied as it is.
namespace kestrun {

struct ImportResult {
    LibraryOutcome outcome = LibraryOutcome::kNothing;
    UserMessage message;    // empty when the import ends silently
    std::string file_name;  // the bare name in the library, for selecting it afterwards
    // The file's path in the library: where it went, or the workout already there.
    std::string library_path;
};

// `time_zone_offset` names track logs without a summary after their first point's local time.
// kDone after a rescan of the library with "Import file is done"; kRefused or kFailed with
// their message; kNothing when a track log cannot be read (silently, nothing copied).
ImportResult import_workout(const std::string& path, int32_t time_zone_offset);

// True for the kinds that are converted into a track log rather than copied: a name ending in
// ".gpx", ".tcx" or ".fit" (any case). They are read as streams, so their size alone never
// refuses them.
bool is_converted_workout_file(const std::string& path);

// Asked between an import's steps; true stops it.
using ImportCancelled = std::function<bool()>;

// import_workout without the rescan, for a thread other than the window's: after kDone the
// caller rescans the library (scan_library) on the window thread. A cancelled import ends with
// kNothing and no message, and leaves no file of its own in the library, also when the cancel
// came while it wrote.
ImportResult import_workout_file(const std::string& path, int32_t time_zone_offset,
                                 const ImportCancelled& cancelled);

}  // namespace kestrun
