/*
 * Prints a workout's lap summary as tab-separated label and value lines, then a blank line and a
 * table of lap number, lap time and split time. load_for_command checks the file and loads it with
 * the current filter settings for unfixed points and time zone, and it reports every failure
 * through fail.
 */
#include <string>

#include "cli.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/settings_keys.h"
#include "ui/string_ids.h"
#include "workout/loaded_workout.h"
#include "workout/statistics.h"

namespace kestrun::cli {

// Returns 0 on success and 1 on any failure. The loader's own message is used when it is not
// empty; otherwise the generic cannot-read text names the path.
int load_for_command(CliContext& context, const std::string& path, LoadedWorkout& loaded) {
    if (check_input_file(context, path) != 0)
        return 1;
    TrackFilterSettings settings{read_skip_not_fixed(), current_unit_system().time_zone_offset};
    UserMessage message;
    int result = load_workout_file(path, settings, loaded, &message);
    if (result == kLoadOk)
        return 0;
    if (!message.empty())
        return fail(context, escape_controls(message.text));
    return fail(context, path_text(kStrCannotReadWorkout, path));
}

int cmd_laps(CliContext& context) {
    LoadedWorkout loaded;
    if (load_for_command(context, context.args[0], loaded) != 0)
        return 1;
    auto labels = lap_summary_labels();
    LapSummary summary = lap_summary(&loaded.workout);
    // labels and summary.values are read at the same index, so values needs at least labels.size()
    // entries.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        std::fprintf(context.out, "%s\t%s\n", escape_controls(labels[i]).c_str(),
                     escape_controls(summary.values[i]).c_str());
    }
    std::fprintf(context.out, "\n%s\t%s\t%s\n", escape_controls(GetText(kStrLap)).c_str(),
                 escape_controls(GetText(kStrLapTime)).c_str(),
                 escape_controls(GetText(kStrSplitTime)).c_str());
    // One line per row from lap_rows, under the header printed just above.
    for (const LapRow& row : lap_rows(loaded.workout)) {
        std::fprintf(context.out, "%s\t%s\t%s\n", row.number.c_str(), row.lap_time.c_str(),
                     row.split_time.c_str());
    }
    return 0;
}

}  // namespace kestrun::cli
