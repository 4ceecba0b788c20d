// Feeds arbitrary bytes to the workout file readers as ".tkl" and ".ss" files: no input may crash
// them or make them read outside their buffers. What a reader accepts is written back with the
// current writers and read again, so odd names, counts and records reach the writers too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/scratch_folder.h"
#include "workout/file_writers.h"
#include "workout/session_file.h"
#include "workout/track_log_file.h"
#include "workout/workout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    fuzz::clear_scratch_folder();
    const std::string track_path = fuzz::write_scratch_file("input.tkl", data, size);
    const std::string session_path = fuzz::write_scratch_file("input.ss", data, size);
    if (track_path.empty() || session_path.empty())
        return 0;

    int kind = 0;
    int version = 0;
    detect_workout_file(track_path, kind, version);
    is_lap_marked_file(track_path);

    TrackLog track;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    double firmware_version = 0;
    if (read_track_log(track_path, &track, &workout, &shift, &name, &firmware_version) >= 0) {
        effective_start_time(workout.summary, shift);
        const std::string copy = fuzz::scratch_folder() + "/copy.tkl";
        if (version_has_summary(kind, version))
            write_track_log_v23_to(copy, workout, track, name, firmware_version);
        else
            write_track_only_v30_to(copy, track, name);
        read_track_log(copy, &track, &workout, &shift, &name);
    }

    Workout session;
    std::string session_name;
    if (read_session_file(session_path, &session, &session_name) >= 0) {
        const std::string copy = fuzz::scratch_folder() + "/copy.ss";
        write_lap_file_to(copy, session, session_name);
        read_session_file(copy, &session, &session_name);
    }
    return 0;
}
