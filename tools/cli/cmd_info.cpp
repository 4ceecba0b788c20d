/*
 * Prints a summary of one workout file: its header format, kind and version, name, firmware, point
 * and lap counts, and the stored and effective start times. A .ss file is loaded through
 * load_workout_file, as the browser loads it, and is always taken to have a summary. Any other
 * file is first checked by detect_workout_file and then read with read_track_log; a truncated read
 * only adds a warning. The header is read again on its own for the time shift of a .ss file and
 * for the format text.
 */
#include <cinttypes>
#include <cstdio>
#include <string>

#include "cli.h"
#include "ui/string_ids.h"
#include "workout/loaded_workout.h"
#include "workout/record_io.h"
#include "workout/track_log_file.h"
#include "workout/workout_file.h"

namespace kestrun::cli {

namespace {

// The header text without "<< Watch " and without the trailing bytes of the older versions.
std::string format_of(const std::string& path) {
    RecordReader in;
    uint8_t header[kHeaderSize] = {};
    if (!in.open(path) || !in.read(header, sizeof header))
        return "unrecognised";
    std::size_t length = 0;
    // Takes the run of printable ASCII at the start of the header and stops at the first control
    // or high byte, so trailing binary bytes never reach the text. A header that is printable
    // through all kHeaderSize bytes is taken whole.
    while (length < kHeaderSize && header[length] >= 0x20 && header[length] < 0x7F)
        ++length;
    std::string text(reinterpret_cast<const char*>(header), length);
    const std::string prefix = "<< Watch ";
    // rfind from position 0 matches the prefix only at the very start, so "x<< Watch 1" is
    // unrecognised. A failed open or a short read gives the same answer.
    if (text.rfind(prefix, 0) != 0)
        return "unrecognised";
    return text.substr(prefix.size());
}

std::string datetime_text(const StoredDateTime& t) {
    char text[64];
    // The year is stored as an offset that 2000 is added to, so a stored 24 prints as 2024. Each
    // byte field is widened to unsigned to match %u.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year + 2000u,
                  unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second});
    return text;
}

}  // namespace

int cmd_info(CliContext& context) {
    const std::string& path = context.args[0];
    std::string extension = file_extension(path);
    Workout workout;
    TrackLog track;
    HeaderTimeShift shift;
    std::string name;
    double firmware = 0;
    int kind = 0;
    int version = 0;
    bool has_summary = false;
    // A nonzero result ends the command with status 1 and adds no message here.
    if (check_input_file(context, path) != 0)
        return 1;

    // .ss files skip detection, so kind and version stay 0 and are not printed below.
    if (extension == "ss") {
        // Opened as the workout browser opens it, with the browser's message on failure.
        LoadedWorkout loaded;
        UserMessage message;
        if (load_workout_file(path, TrackFilterSettings{}, loaded, &message) != kLoadOk)
            return fail(context, escape_controls(message.text));
        workout = std::move(loaded.workout);
        name = std::move(loaded.name);
        has_summary = true;
        // The header is read here only for its time shift. If this read fails, shift keeps its
        // default and the rest still prints.
        RecordReader in;
        uint8_t header[kHeaderSize] = {};
        if (in.open(path) && in.read(header, sizeof header))
            shift = parse_header_time_shift(header);
    } else {
        int detected = detect_workout_file(path, kind, version);
        // -2 means the file opened but is not a workout. Any other negative value is reported as
        // an open failure.
        if (detected == -2)
            return fail(context, path_text(kStrNotWorkoutFile, path));
        if (detected < 0)
            return fail(context, path_text(kStrCannotOpenFile, path));
        int result = read_track_log(path, &track, &workout, &shift, &name, &firmware);
        if (result < 0)
            return fail(context, "Error in loading workout file '" + escape_controls(path) + "' !");
        // A truncated file still yields its complete records, so the command goes on and exits 0.
        if (result == kReadTruncated)
            std::fprintf(context.err,
                         "warning: the file ends early; its complete records are shown\n");
        // Whether the start lines print depends on the detected kind and version.
        has_summary = version_has_summary(kind, version);
    }

    std::FILE* out = context.out;
    // A .tkl whose detected kind is 0 prints as unrecognised without its header being read. Every
    // other file, .ss included, gets its text from format_of.
    std::string format = kind == 0 && extension == "tkl" ? "unrecognised" : format_of(path);
    std::fprintf(out, "format: %s\n", format.c_str());
    if (extension != "ss")
        std::fprintf(out, "kind: %d\nversion: %d\n", kind, version);
    std::fprintf(out, "name: %s\n", escape_controls(name).c_str());
    std::fprintf(out, "firmware: %s\n", format_firmware_version(firmware).c_str());
    // Only read_track_log fills track, so a .ss file prints 0 points.
    std::fprintf(out, "points: %zu\n", track.size());
    std::fprintf(out, "laps: %zu\n", workout.lap_count_in_list());
    // Without a summary both start lines print '-'.
    std::fprintf(out, "start: %s\n",
                 has_summary ? datetime_text(summary_start(workout.summary)).c_str() : "-");
    std::fprintf(out, "time shift: %s\n", shift.marked ? "marked" : "unmarked");
    std::fprintf(
        out, "effective start: %s\n",
        has_summary ? datetime_text(effective_start_time(workout.summary, shift)).c_str() : "-");
    return 0;
}

}  // namespace kestrun::cli
