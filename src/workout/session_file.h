#pragma once

#include <string>
#include <string_view>

#include "workout/workout.h"

// The session summary and lap file (".ss"): all three versions are read, Lap File v2.0U written.
namespace kestrun {

// Header texts of the two older versions, with their trailing bytes.
inline constexpr std::string_view kSessionSummaryV10 =
    "<< Watch Session Summary v1.0\x0D\x0A\x1A\xAA\x55\x01\x01";
inline constexpr std::string_view kLapFileV10 =
    "<< Watch Lap File v1.0\x0D\x0A\x1A\xAA\x55\x01\x01";

// 0 loaded; 1 the file ended inside its laps (complete laps kept); -1 no workout or empty path;
// -2 cannot open, an unknown header, or the file ends before its summary.
int read_session_file(const std::string& path, Workout* workout, std::string* name);
// 0 written; -1 no workout folder; -2 year folder; -4 month folder; -5 the file could not be
// written (the old one stays).
int write_lap_file(const Workout& workout, const std::string& name,
                   std::string* file_name = nullptr);

}  // namespace kestrun
