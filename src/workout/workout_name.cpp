/*
 * Renames a workout by changing the name stored in its file, chosen by the extension "ss" or
 * "tkl". Formats with a UTF-16 name block have only their name rewritten in place by rewrite_name.
 * Older files are read whole and written out again with the new name; a track log keeps its
 * header's time-shift bytes. Results: 0 on success, -2 when the file cannot be read, -5 when
 * writing fails. -1 is returned for an empty path or another extension, and for a session file
 * whose reader returns -2.
 */
#include "workout/workout_name.h"

#include <cstring>

#include "workout/file_writers.h"
#include "workout/record_io.h"
#include "workout/session_file.h"
#include "workout/track_log_file.h"
#include "workout/workout_file.h"

namespace kestrun {

namespace {

// A file too short to hold its name is a read failure: nothing was written.
int name_rewrite_result(int result) {
    // Any rewrite failure other than a read failure (-2) becomes -5.
    if (result == 0)
        return 0;
    return result == -2 ? -2 : -5;
}

bool read_header(const std::string& path, uint8_t* header) {
    RecordReader in;
    // False also when the file is shorter than a header.
    return in.open(path) && in.read(header, kHeaderSize);
}

int change_session_file_name(const std::string& path, const std::string& name) {
    uint8_t header[kHeaderSize];
    if (!read_header(path, header))
        return -2;
    std::size_t length = 0;
    while (length < kHeaderSize && header[length] != 0)
        ++length;
    std::string_view text(reinterpret_cast<const char*>(header), length);
    // A lap file v2.0 header already has a UTF-16 name block to rewrite in place.
    if (text.find(kLapFileV20Text) != std::string_view::npos)
        return name_rewrite_result(rewrite_name(path, name));

    Workout workout;
    std::string old_name;
    int result = read_session_file(path, &workout, &old_name);
    // The reader's -2 is passed up as -1, any other failure as -2.
    if (result == -2)
        return -1;
    if (result != 0)
        return -2;  // a cut file is not rewritten: the rest of it would be lost
    return write_lap_file_to(path, workout, name) == kWriteOk ? 0 : -5;
}

int change_track_log_name(const std::string& path, const std::string& name) {
    int kind = 0;
    int version = 0;
    // Success here only means the file opened: an unknown header is left for read_track_log to
    // turn down.
    if (detect_workout_file(path, kind, version) != 0)
        return -2;
    if (version_has_utf16_name(kind, version))
        return name_rewrite_result(rewrite_name(path, name));

    TrackLog track;
    Workout workout;
    HeaderTimeShift shift;
    std::string old_name;
    double firmware_version = 0;
    if (read_track_log(path, &track, &workout, &shift, &old_name, &firmware_version) != kReadOk)
        return -2;

    uint8_t header[kHeaderSize];
    if (!read_header(path, header))
        return -2;
    HeaderShiftBytes carried;
    // The marker and both shift times are copied as raw bytes, so the rewritten file keeps the
    // same time shift.
    if (shift.marked || (shift.reference_valid && shift.corrected_valid)) {
        carried.present = true;
        std::memcpy(carried.bytes, header + 32, 16);
    }
    // A file with a summary is written as a v2.3 track log with its laps, one without as a
    // track-only v3.0 file.
    int result = version_has_summary(kind, version)
                     ? write_track_log_v23_to(path, workout, track, name, firmware_version, carried)
                     : write_track_only_v30_to(path, track, name, carried);
    return result == kWriteOk ? 0 : -5;
}

}  // namespace

int change_workout_name(const std::string& path, const std::string& name) {
    if (path.empty())
        return -1;
    std::string extension = file_extension(path);
    if (extension == "ss")
        return change_session_file_name(path, name);
    if (extension == "tkl")
        return change_track_log_name(path, name);
    return -1;
}

}  // namespace kestrun
