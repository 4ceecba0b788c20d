#pragma once

#include <cstdint>
#include <string>

#include "workout/import.h"

// File > Import of a GPX, TCX or FIT file: the workout is read, written as a track log into the
// current workout folder, in the year and month folders of its start and named after it, and the
// library is rescanned. The file itself is not copied.
namespace kestrun {

// kDone with "Import file is done"; kRefused with "File exist error !" and the name when the
// library has a workout of that start; kFailed with "Error in file importing" when the file is
// not a readable workout (malformed, truncated, hostile, without time or laps) or the track log
// cannot be written, followed by the reason where one is known.
ImportResult import_workout_xml(const std::string& path, int32_t time_zone_offset);
// The same without the rescan, asking `cancelled` between its steps (import_workout_file).
ImportResult import_workout_xml_file(const std::string& path, int32_t time_zone_offset,
                                     const ImportCancelled& cancelled);

// The reason text of a reader's result (kXmlImport..., kFitImport...), or empty for none.
std::string import_reason_text(int result);

}  // namespace kestrun
