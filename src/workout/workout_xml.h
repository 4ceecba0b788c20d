#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "workout/imported_workout.h"

// Reading GPX 1.0/1.1 and TrainingCenterDatabase v2 workouts, from a file or from bytes in
// memory, with no state kept between calls. GPX: every track's points with time, position,
// elevation, heart rate (any extension element named "hr") and satellites; two or more track
// segments become laps. TCX: the first activity, its Id as the start, its laps and their points;
// other activities and courses are passed over.
namespace kestrun {

// kXmlImportOk, kXmlImportUnreadable, kXmlImportNoData; the file readers also
// kXmlImportCannotOpen. `time_zone_offset` makes the summary's local start.
int read_gpx(std::string_view document, int32_t time_zone_offset, ImportedWorkout& out);
int read_tcx(std::string_view document, int32_t time_zone_offset, ImportedWorkout& out);
// `cancelled`, when given, is asked while the file is read; true stops the reading, which then
// ends as kXmlImportUnreadable.
int read_gpx_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out,
                  const std::function<bool()>& cancelled = {});
int read_tcx_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out,
                  const std::function<bool()>& cancelled = {});

// By the name's extension; kXmlImportUnreadable for any other.
int read_workout_xml_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out,
                          const std::function<bool()>& cancelled = {});

}  // namespace kestrun
