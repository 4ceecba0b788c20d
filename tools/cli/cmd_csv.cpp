/*
 * Writes a track log's laps as CSV. args[0] is the track log and args[1] is the CSV file. The type
 * and output checks run before the workout is loaded, so a refused call never reads the input.
 */
#include <string>

#include "cli.h"
#include "export/lap_export.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/library.h"
#include "workout/loaded_workout.h"

namespace kestrun::cli {

int load_for_command(CliContext& context, const std::string& path, LoadedWorkout& loaded);

int cmd_csv(CliContext& context) {
    // A path with no '/' makes find_last_of return npos, and npos + 1 wraps to 0, so the type is
    // judged on the whole name.
    const std::string& path = context.args[0];
    // The Export command exports track logs only.
    if (workout_file_type(path.substr(path.find_last_of('/') + 1)) != kFileTypeTkl) {
        return fail(context, "kestrun-cli: only track log files (.tkl) are exported");
    }
    if (check_output_file(context, path, context.args[1]) != 0)
        return 1;
    LoadedWorkout loaded;
    if (load_for_command(context, path, loaded) != 0)
        return 1;
    // Any result other than kLapCsvWritten is reported with the same saving-error text.
    if (write_lap_csv(&loaded.workout, context.args[1]) != kLapCsvWritten) {
        return fail(context, GetText(kStrErrorSavingFile));
    }
    return 0;
}

}  // namespace kestrun::cli
