// `kestrun-cli totals`, `records`, `zones` and `library --search` run as their own processes on a
// library built byte by byte, in kilometres and in miles, with workouts in two activities.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "settings/settings_ini.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "workout/overview_fixture.h"

namespace kestrun {
namespace {

using namespace testing;

// Folder of the built binaries, fixed at compile time.
const std::string kBin = KESTRUN_BIN_DIR;

// 100 m steps; the fastest 400 m takes 60 s, the fastest 1 km 280 s.
std::vector<TrackPoint> interval_track() {
    // Point times in seconds, with points 100 m apart. Four 15 s steps from 60 to 120 give the 60
    // s 400 m. Points 0 to 10 (0 to 280 s) give the 280 s kilometre, which beats points 1 to 11 at
    // 290 s.
    const int seconds[] = {0, 30, 60, 75, 90, 105, 120, 160, 200, 240, 280, 320};
    std::vector<TrackPoint> points;
    for (int i = 0; i < 12; ++i)
        points.push_back(overview_point(24 * 3600 + seconds[i], i ? 1000 : 0));
    return points;
}

// SetUp writes six workouts. Five sit at the top of the user folder, one of them a .ss lap file
// and one track-only. The sixth is in the Running activity, which only --all or --activity Running
// counts.
struct CliOverview : ::testing::Test {
    TempDir home;
    std::vector<std::string> env;
    std::string user = home.file("library/user");

    void SetUp() override {
        if (::access((kBin + "/kestrun-cli").c_str(), X_OK) != 0)
            GTEST_SKIP() << "kestrun-cli is not built";
        // TZ=UTC0 keeps the printed dates, and the period each start falls in, the same on every
        // machine.
        env = {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.file("config"),
               "XDG_DATA_HOME=" + home.file("data"), "KESTRUN_PROGRAM_DIR=" + home.path(),
               "TZ=UTC0"};
        put_workout(user, "2011/02/20110207080000.tkl",
                    track_log_v23(u"Läufchen", overview_summary(2011, 2, 7, 8, 3600, 100000)));
        put_workout(user, "2011/02/20110213090000.tkl",
                    track_log_v23(u"Bahn", overview_summary(2011, 2, 13, 9, 1800, 50000)));
        put_workout(user, "2011/01/20110101100000.ss",
                    lap_file_v20(u"Neujahr", overview_summary(2011, 1, 1, 10, 600, 20000)));
        put_workout(user, "2011/02/20110207090000.tkl",
                    track_only_v30(u"ΣΟΦΌΣ", {overview_point(0, 0), overview_point(90, 3000),
                                              overview_point(300, 7000)}));
        put_workout(user, "2010/20100601070000.tkl",
                    track_log_v23(u"", overview_summary(2010, 6, 1, 7, 45, 1234)));
        put_workout(
            user + "/Running.act", "2011/02/20110208070000.tkl",
            track_log_v23(u"Run", overview_summary(2011, 2, 8, 7, 7200, 210975), interval_track()));
    }

    // Writes Watch.ini in the home, making user the current user with Unit_DistSpeed 1. After this
    // call the expected headers switch to mile.
    void use_miles() {
        write_profile_string(home.file("Watch.ini"), kGlobalSection, "Current_User", "user");
        write_profile_string(home.file("Watch.ini"), "user", "Unit_DistSpeed", "1");
    }

    Outcome cli(std::vector<std::string> args) {
        args.insert(args.begin(), {kBin + "/kestrun-cli", "--data-path", home.file("library")});
        return run_program(args, env, home.path());
    }

    // Expects exit status 0 and exactly the given stdout, and shows stderr on failure.
    void expect_output(const std::vector<std::string>& args, const std::string& expected) {
        Outcome outcome = cli(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, expected) << args[0];
    }
};

TEST_F(CliOverview, TotalsByPeriodInKilometresAndMiles) {
    // Without --all only the five top-level workouts count. 2011-02 holds three of them: 3600 s
    // and 1800 s from the summaries plus 300 s from the track-only workout's last point give
    // 01:35:00.
    expect_output({"totals"},
                  "Period\tWorkouts\tTime\tDistance (km)\n"
                  "2010-06\t1\t00:00:45\t0.12\n"
                  "2011-01\t1\t00:10:00\t2.00\n"
                  "2011-02\t3\t01:35:00\t16.00\n"
                  "Total\t5\t01:45:45\t18.12\n");
    expect_output({"--activity", "Running", "totals", "--by", "week"},
                  "Period\tWorkouts\tTime\tDistance (km)\n"
                  "2011-W06\t1\t02:00:00\t21.10\n"
                  "Total\t1\t02:00:00\t21.10\n");
    // Weeks are ISO weeks. 2011-01-01 is a Saturday and falls in 2010-W52, while 2011-02-07 to
    // 2011-02-13 all fall in W06, giving four workouts there.
    expect_output({"totals", "--all", "--by", "week"},
                  "Period\tWorkouts\tTime\tDistance (km)\n"
                  "2010-W22\t1\t00:00:45\t0.12\n"
                  "2010-W52\t1\t00:10:00\t2.00\n"
                  "2011-W06\t4\t03:35:00\t37.10\n"
                  "Total\t6\t03:45:45\t39.22\n");
    use_miles();
    // Miles come from the unrounded sum. 210975 against 100000 for the 10.00 km workout makes the
    // run 21.0975 km, so 2011 holds 39.0975 km, about 24.29 mile. Converting the rounded 37.10 and
    // 2.00 km instead would give 24.30.
    expect_output({"totals", "--by", "year", "--all"},
                  "Period\tWorkouts\tTime\tDistance (mile)\n"
                  "2010\t1\t00:00:45\t0.08\n"
                  "2011\t5\t03:45:00\t24.29\n"
                  "Total\t6\t03:45:45\t24.37\n");
}

TEST_F(CliOverview, RecordsNameTheirWorkouts) {
    // Outside the activity only the track-only workout has points, so it holds both split records.
    // The summaries decide longest distance and longest time.
    expect_output({"records"},
                  "Record\tValue\tWorkout\n"
                  "400 m\t03:30\t2011/02/07_09:00:00\n"
                  "1 km\t05:00\t2011/02/07_09:00:00\n"
                  "Longest distance\t10.00 km\t2011/02/07_08:00:00\n"
                  "Longest time\t1:00:00\t2011/02/07_08:00:00\n");
    use_miles();
    // With the run included, its interval track sets 01:00 and 04:40, and 21.0975 km shows as
    // 13.11 mile. The record names stay 400 m and 1 km in either unit.
    expect_output({"records", "--all"},
                  "Record\tValue\tWorkout\n"
                  "400 m\t01:00\t2011/02/08_07:00:00\n"
                  "1 km\t04:40\t2011/02/08_07:00:00\n"
                  "Longest distance\t13.11 mile\t2011/02/08_07:00:00\n"
                  "Longest time\t2:00:00\t2011/02/08_07:00:00\n");
}

TEST_F(CliOverview, ZonesUseTheMaximumHeartRateSetting) {
    std::string path =
        put_workout(home.path(), "hr.tkl",
                    track_only_v30(u"", {overview_point(0, 0, 100), overview_point(5, 0, 150),
                                         overview_point(15, 0, 150), overview_point(26, 0, 20),
                                         overview_point(30, 0, 80), overview_point(32, 0, 200)}));
    // Each share is the time in a zone divided by one counted total. 5 s and 10 s out of 17 s give
    // 29.4 % and 58.8 %, so the shares need not add up to 100 %.
    expect_output({"zones", path},
                  "Zone\tRange (bpm)\tTime\tShare\n"
                  "1\t95-113\t00:00:05\t29.4 %\n"
                  "2\t114-132\t00:00:00\t0.0 %\n"
                  "3\t133-151\t00:00:10\t58.8 %\n"
                  "4\t152-170\t00:00:00\t0.0 %\n"
                  "5\t171-190\t00:00:00\t0.0 %\n");
    // A MaxHeartRate of 150 for the current user lowers the ranges, so the 10 s at 150 bpm move
    // from zone 3 to zone 5, 135-150.
    write_profile_string(home.file("Watch.ini"), kGlobalSection, "Current_User", "user");
    write_profile_string(home.file("Watch.ini"), "user", "MaxHeartRate", "150");
    Outcome lower = cli({"zones", path});
    EXPECT_NE(lower.out.find("\n5\t135-150\t00:00:10\t58.8 %\n"), std::string::npos) << lower.out;
}

TEST_F(CliOverview, SearchListsMatchesWithTheirFolders) {
    // The search ignores case across non-ASCII letters, so LÄUF finds Läufchen. The activities
    // line is printed even when nothing matches.
    expect_output({"library", "--search", "LÄUF"},
                  "activities: Running\n"
                  "2011\n"
                  "  02\n"
                  "    2011/02/07_08:00:00 20110207080000.tkl\n");
    expect_output({"library", "--search", "nothing like it"}, "activities: Running\n");
    // With --activity Running, only that activity's workouts are searched.
    expect_output({"--activity", "Running", "library", "--search", "rUN"},
                  "activities: Running\n"
                  "2011\n"
                  "  02\n"
                  "    2011/02/08_07:00:00 20110208070000.tkl\n");
}

TEST_F(CliOverview, BadArgumentsFail) {
    // The cases are an unknown period, a missing period, an unknown option, an unknown flag, and
    // zones on files that do not exist. Each must exit 1 with text on stderr and nothing on
    // stdout. Every case has a second element for the failure messages.
    std::vector<std::vector<std::string>> cases = {
        {"totals", "--by", "day"},  {"totals", "--by"},           {"records", "--mine"},
        {"library", "--find", "x"}, {"zones", home.file("x.ss")}, {"zones", home.file("none.tkl")},
    };
    for (const auto& args : cases) {
        Outcome outcome = cli(args);
        EXPECT_EQ(outcome.status, 1) << args[0] << " " << args[1];
        EXPECT_FALSE(outcome.err.empty()) << args[0] << " " << args[1];
        EXPECT_TRUE(outcome.out.empty()) << args[0] << " " << args[1];
    }
    // Only the unknown-period message is checked word for word.
    EXPECT_EQ(cli({"totals", "--by", "day"}).err,
              "kestrun-cli: unknown period 'day'; use week, month or year\n");
}

}  // namespace
}  // namespace kestrun
