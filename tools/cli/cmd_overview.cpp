// The training overview on the command line: totals by period, records and heart-rate zones.
#include <cstdio>
#include <string>

#include "cli.h"
#include "settings/current_settings.h"
#include "settings/library_state.h"
#include "settings/settings_keys.h"
#include "ui/string_ids.h"
#include "workout/formatting.h"
#include "workout/heart_rate_zones.h"
#include "workout/library.h"
#include "workout/summary_cache.h"
#include "workout/training_records.h"
#include "workout/training_totals.h"

namespace kestrun::cli {
namespace {

// `--all` alone, or `--by PERIOD` as well when `by` is given.
int parse_overview_options(CliContext& context, bool& all, TotalsPeriod* by) {
    const auto& args = context.args;
    // Arguments may repeat and come in any order, and a later --by overrides an earlier one. When
    // by is null, as for records, --by falls through to the unknown-argument error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--all") {
            all = true;
        } else if (by && args[i] == "--by") {
            if (i + 1 >= args.size())
                return fail(context, "kestrun-cli: --by needs week, month or year");
            // ++i consumes the value so the loop does not read it again as an argument.
            const std::string& value = args[++i];
            if (value == "week")
                *by = TotalsPeriod::kWeek;
            else if (value == "month")
                *by = TotalsPeriod::kMonth;
            else if (value == "year")
                *by = TotalsPeriod::kYear;
            else
                return fail(context, "kestrun-cli: unknown period '" + escape_controls(value) +
                                         "'; use week, month or year");
        } else {
            return fail(context,
                        "kestrun-cli: unknown argument '" + escape_controls(args[i]) + "'");
        }
    }
    return 0;
}

// The input is in tenths of a metre, and 0.0001 turns that into kilometres before distance_factor
// applies the unit system. At a factor of 1, 123456 tenths prints as 12.35.
std::string distance_text(uint64_t tenths_of_metre, const UnitSystem& units) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f",
                  static_cast<double>(tenths_of_metre) * 0.0001 * distance_factor(units));
    return text;
}

// all is passed through unchanged, together with the library paths, the time zone offset and the
// summary cache folder.
std::vector<WorkoutSummary> overview_workouts(bool all) {
    return read_library_summaries(library_state().paths(), all,
                                  current_unit_system().time_zone_offset,
                                  default_summary_cache_folder());
}

}  // namespace

int cmd_totals(CliContext& context) {
    bool all = false;
    // Month is the period when --by is not given.
    TotalsPeriod by = TotalsPeriod::kMonth;
    if (parse_overview_options(context, all, &by) != 0)
        return 1;
    const UnitSystem units = current_unit_system();
    TrainingTotals totals = training_totals(overview_workouts(all), by);
    std::fprintf(context.out, "Period\tWorkouts\tTime\tDistance%s\n",
                 escape_controls(distance_unit_label(true, units)).c_str());
    // The period rows and the total row share this one format.
    auto line = [&](const PeriodTotal& p) {
        std::fprintf(context.out, "%s\t%u\t%s\t%s\n", p.period.c_str(), p.workouts,
                     total_time_text(p.seconds).c_str(), distance_text(p.distance, units).c_str());
    };
    for (const PeriodTotal& period : totals.periods)
        line(period);
    line(totals.total);
    return 0;
}

int cmd_records(CliContext& context) {
    bool all = false;
    if (parse_overview_options(context, all, nullptr) != 0)
        return 1;
    const UnitSystem units = current_unit_system();
    std::vector<WorkoutSummary> workouts = overview_workouts(all);
    // read_workout_steps is handed to training_records for it to call on the workouts.
    TrainingRecords records = training_records(workouts, read_workout_steps);
    auto line = [&](std::string_view label, const std::string& value, const WorkoutSummary* w) {
        std::fprintf(context.out, "%.*s\t%s\t%s\n", static_cast<int>(label.size()), label.data(),
                     value.c_str(), escape_controls(workout_display_text(w->file_name)).c_str());
    };
    std::fprintf(context.out, "Record\tValue\tWorkout\n");
    // best is indexed in step with kBestEffortDistances, and distances with no record are skipped.
    for (std::size_t d = 0; d < records.best.size(); ++d) {
        if (records.best[d].workout) {
            line(kBestEffortDistances[d].label, record_time_text(records.best[d].value),
                 records.best[d].workout);
        }
    }
    // A record is printed only when it has a workout and a value above zero.
    if (records.longest_distance.workout && records.longest_distance.value > 0) {
        line("Longest distance",
             distance_text(records.longest_distance.value, units) + " " +
                 escape_controls(distance_unit_label(false, units)),
             records.longest_distance.workout);
    }
    if (records.longest_time.workout && records.longest_time.value > 0) {
        line("Longest time", record_time_text(records.longest_time.value),
             records.longest_time.workout);
    }
    return 0;
}

int cmd_zones(CliContext& context) {
    const std::string& path = context.args[0];
    // The type is judged from the file name after the last slash, as in kml.
    if (workout_file_type(path.substr(path.find_last_of('/') + 1)) != kFileTypeTkl)
        return fail(context, "kestrun-cli: only track log files (.tkl) have a track");
    if (check_input_file(context, path) != 0)
        return 1;
    WorkoutSummary workout;
    const std::size_t slash = path.find_last_of('/');
    // A path with no slash lies in '.', and npos + 1 wraps to 0 so file_name is the whole path.
    // 'runs/a.tkl' gives folder 'runs', while '/a.tkl' gives an empty folder.
    workout.folder = slash == std::string::npos ? "." : path.substr(0, slash);
    workout.file_name = path.substr(slash + 1);
    TrackLog track;
    if (!read_workout_track(workout, track))
        return fail(context, path_text(kStrCannotReadWorkout, path));
    const int max_rate = read_max_heart_rate();
    ZoneTimes times = heart_rate_zone_times(track, max_rate);
    auto ranges = zone_ranges(max_rate);
    std::fprintf(context.out, "Zone\tRange (bpm)\tTime\tShare\n");
    // Zones are numbered from 1 in the output.
    for (int z = 0; z < kZoneCount; ++z) {
        const uint32_t seconds = times.seconds[static_cast<std::size_t>(z)];
        // Shares are of the measured seconds, not of the whole workout, and are all 0 when nothing
        // was measured. 30 of 120 measured seconds prints 25.0 %.
        const double share =
            times.measured_seconds ? 100.0 * seconds / times.measured_seconds : 0.0;
        std::fprintf(
            context.out, "%d\t%d-%d\t%s\t%.1f %%\n", z + 1, ranges[static_cast<std::size_t>(z)].low,
            ranges[static_cast<std::size_t>(z)].high, total_time_text(seconds).c_str(), share);
    }
    return 0;
}

}  // namespace kestrun::cli
