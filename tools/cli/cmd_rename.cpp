/*
 * Changes the workout name stored in a file and maps the result of change_workout_name to a
 * message: 0 is saved, -1 is not a workout, -2 is unreadable, and any other value is a write
 * failure.
 */
#include "cli.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/workout_name.h"

namespace kestrun::cli {

int cmd_rename(CliContext& context) {
    const std::string& path = context.args[0];
    if (check_input_file(context, path) != 0)
        return 1;
    int result = change_workout_name(path, context.args[1]);
    switch (result) {
        case 0:
            std::fprintf(context.out, "%s\n", GetText(kStrFileSaved).c_str());
            return 0;
        case -1:
            return fail(context, path_text(kStrNotWorkoutFile, path));
        case -2:
            return fail(context, path_text(kStrCannotReadWorkout, path));
        default:
            return fail(context, path_text(kStrCannotWriteWorkout, path));
    }
}

}  // namespace kestrun::cli
