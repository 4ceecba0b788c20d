// `kestrun-cli export` and `import` with GPX and TCX, run as their own processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

using namespace gpx_testing;

// The folder of the built programs, given at build time.
const std::string kBin = KESTRUN_BIN_DIR;

struct CliGpxTcx : ::testing::Test {
    testing::TempDir home;
    std::vector<std::string> env;
    // Named by the workout's local start, 2011-02-07 08:25:50.
    std::string source = home.file("20110207082550.tkl");

    void SetUp() override {
        if (::access((kBin + "/kestrun-cli").c_str(), X_OK) != 0)
            GTEST_SKIP() << "kestrun-cli is not built";
        // HOME, the XDG folders and the program folder all point into the temporary home, so the
        // runs read and write nothing else.
        env = {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.file("config"),
               "XDG_DATA_HOME=" + home.file("data"), "KESTRUN_PROGRAM_DIR=" + home.path()};
        write_workout_file(source, three_point_workout(), three_point_track());
        ::mkdir(home.file("library").c_str(), 0777);
    }

    testing::Outcome cli(std::vector<std::string> args) {
        // Every run is given the program's path and the library inside the temporary home.
        args.insert(args.begin(), {kBin + "/kestrun-cli", "--data-path", home.file("library")});
        return testing::run_program(args, env, home.path());
    }
};

TEST_F(CliGpxTcx, ExportByExtensionAndImportBack) {
    for (const char* name : {"w.gpx", "w.tcx", "w.csv", "w.tkl"}) {
        auto outcome = cli({"export", source, home.file(name)});
        EXPECT_EQ(outcome.status, 0) << name << ": " << outcome.err;
        EXPECT_TRUE(testing::file_exists(home.file(name))) << name;
    }
    auto imported = cli({"import", home.file("w.tcx")});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Import file is done\n");
    // The same time-zone offset both ways: the local start names the file again.
    const std::string back = home.file("library/user/2011/02/20110207082550.tkl");
    EXPECT_TRUE(testing::file_exists(back));
    auto laps = cli({"laps", back});
    // The re-imported workout still has its two laps.
    EXPECT_NE(laps.out.find("No. of laps\t2\n"), std::string::npos) << laps.out;
}

TEST_F(CliGpxTcx, UnknownExtensionAndBadImportFail) {
    // FIT is not an export type: exit status 1, the message, and no file written.
    auto outcome = cli({"export", source, home.file("w.fit")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Choose a file name ending in .tkl, .csv, .gpx or .tcx\n");
    EXPECT_FALSE(testing::file_exists(home.file("w.fit")));

    // A GPX cut off after two tags, so the import must fail.
    write_text(home.file("bad.gpx"), "<gpx><trk>");
    auto imported = cli({"import", home.file("bad.gpx")});
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err, "Error in file importing\n");
}

}  // namespace
}  // namespace kestrun
