/*
 * Converts one workout file to another format. args[0] is the input and args[1] is the output,
 * using the current skip-not-fixed setting, time zone offset and activity.
 */
#include <string>

#include "cli.h"
#include "export/workout_export.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "settings/settings_keys.h"

namespace kestrun::cli {

int cmd_export(CliContext& context) {
    // The output is only checked when the input passed, because || stops at the first failure.
    if (check_input_file(context, context.args[0]) != 0 ||
        check_output_file(context, context.args[0], context.args[1]) != 0)
        return 1;
    WorkoutExportOptions options;
    options.filters = {read_skip_not_fixed(), current_unit_system().time_zone_offset};
    options.activity = library_state().paths().current_activity;
    const int result = export_workout(context.args[0], context.args[1], options);
    // Every other result is mapped to its own message through export_result_text_id.
    if (result != kExportWritten)
        return fail(context, GetText(export_result_text_id(result)));
    return 0;
}

}  // namespace kestrun::cli
