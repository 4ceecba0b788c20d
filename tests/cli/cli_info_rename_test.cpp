// `kestrun-cli info` and `rename` run as their own processes on files written here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings/library_state.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "workout/track_log_file.h"

namespace kestrun {
namespace {

// KESTRUN_BIN_DIR is fixed at build time. SetUp skips every test in this file when kestrun-cli is
// not an executable in that folder.
const std::string kBin = KESTRUN_BIN_DIR;

// Each test gets a fresh temporary home. env points HOME, the XDG folders and KESTRUN_PROGRAM_DIR
// into it, so settings and data the process looks up through these variables stay inside the test.
struct Cli : ::testing::Test {
    testing::TempDir home;
    std::vector<std::string> env;

    void SetUp() override {
        if (::access((kBin + "/kestrun-cli").c_str(), X_OK) != 0)
            GTEST_SKIP() << "kestrun-cli is not built";
        env = {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.file("config"),
               "XDG_DATA_HOME=" + home.file("data"), "KESTRUN_PROGRAM_DIR=" + home.path()};
    }

    // Puts the binary and "--data-path <home>/library" before the arguments and runs with the home
    // as working folder. Every command then reads the same library that stopwatch_file writes
    // into.
    testing::Outcome cli(std::vector<std::string> args) {
        args.insert(args.begin(), {kBin + "/kestrun-cli", "--data-path", home.file("library")});
        return testing::run_program(args, env, home.path());
    }

    // A downloaded session: marked header, "LAP" count, two laps, no points.
    std::string stopwatch_file() {
        ::mkdir(home.file("library").c_str(), 0777);
        ::mkdir(home.file("library/user").c_str(), 0777);
        // set_paths makes write_stopwatch_sessions save under the temporary library. The mkdir
        // results above are ignored because the folders may already exist.
        LibraryPaths paths;
        paths.data_path = home.file("library");
        library_state().set_paths(paths);
        StopwatchSession session;
        // Info prints this start as 2011-02-07 08:25:50, as the first test below expects.
        session.start = {11, 2, 7, 8, 25, 50};
        session.laps = {0x00012345, 0x00025000};
        std::vector<std::string> saved;
        // saved.at(0) throws if the write produced no path, which fails the test instead of
        // indexing an empty vector.
        EXPECT_EQ(write_stopwatch_sessions({session}, saved), 0);
        return saved.at(0);
    }
};

TEST_F(Cli, InfoPrintsEveryKeyOfATrackLog) {
    std::string path = stopwatch_file();
    auto outcome = cli({"info", path});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The name is empty and points is 0 because the session has neither. laps: 2 matches the two
    // lap values, and with a marked time shift the effective start equals the start.
    EXPECT_EQ(outcome.out,
              "format: Track Log File v2.3U\n"
              "kind: 2\n"
              "version: 3\n"
              "name: \n"
              "firmware: 1.00\n"
              "points: 0\n"
              "laps: 2\n"
              "start: 2011-02-07 08:25:50\n"
              "time shift: marked\n"
              "effective start: 2011-02-07 08:25:50\n");
}

TEST_F(Cli, RenameChangesTheNameAndInfoShowsIt) {
    std::string path = stopwatch_file();
    // The name contains spaces and is passed as a single argument. The info run afterwards also
    // checks that renaming kept the lap count.
    auto renamed = cli({"rename", path, "Bahn 400 m"});
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(renamed.out, "File saved\n");
    auto info = cli({"info", path});
    EXPECT_NE(info.out.find("name: Bahn 400 m\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("laps: 2\n"), std::string::npos) << info.out;
}

TEST_F(Cli, FailuresExitWithOneAndAMessage) {
    // A one-byte .ss file makes loading fail, and only this case has an exact message, which names
    // the file without its folder. The other cases need only exit status 1 and some text on
    // stderr: a missing file, a .txt file, an unknown command, and info with no file.
    testing::write_bytes(home.file("broken.ss"), {'x'});
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"info", home.file("broken.ss")}, "Error in loading session summary file 'broken.ss' !\n"},
        {{"info", home.file("missing.tkl")}, ""},
        {{"rename", home.file("a.txt"), "x"}, ""},
        {{"nosuchcommand"}, ""},
        {{"info"}, ""},
    };
    for (const auto& c : cases) {
        auto outcome = cli(c.args);
        EXPECT_EQ(outcome.status, 1) << c.args[0];
        EXPECT_FALSE(outcome.err.empty()) << c.args[0];
        if (!c.error.empty()) {
            EXPECT_EQ(outcome.err, c.error);
        }
    }
}

TEST_F(Cli, MissingOrSpecialInputsAndOutputsAreRefusedAlike) {
    std::string workout = stopwatch_file();
    const std::vector<uint8_t> before = testing::read_bytes(workout);
    // Reading a FIFO or a link to /dev/urandom would block or never end, so the CLI must refuse
    // both before reading them.
    ASSERT_EQ(::mkfifo(home.file("pipe.csv").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/urandom", home.file("endless.tkl").c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"info", home.file("missing.tkl")},
         "Cannot open the file '" + home.file("missing.tkl") + "'\n"},
        {{"info", home.file("missing.ss")},
         "Cannot open the file '" + home.file("missing.ss") + "'\n"},
        {{"laps", home.file("missing.ss")},
         "Cannot open the file '" + home.file("missing.ss") + "'\n"},
        {{"laps", home.file("missing.tkl")},
         "Cannot open the file '" + home.file("missing.tkl") + "'\n"},
        {{"info", home.file("endless.tkl")},
         "'" + home.file("endless.tkl") + "' is not a regular file; nothing was read or written\n"},
        {{"csv", workout, home.file("pipe.csv")},
         "'" + home.file("pipe.csv") + "' is not a regular file; nothing was read or written\n"},
        {{"csv", workout, workout},
         "The output file is the workout file itself; nothing was written\n"},
        {{"kml", workout, workout},
         "The output file is the workout file itself; nothing was written\n"},
        {{"export", workout, workout},
         "The output file is the workout file itself; nothing was written\n"},
        {{"export", workout, home.file("pipe.csv")},
         "'" + home.file("pipe.csv") + "' is not a regular file; nothing was read or written\n"},
    };
    // Every message must match exactly, and unlike the load error above, these carry the full
    // path.
    for (const auto& c : cases) {
        auto outcome = cli(c.args);
        EXPECT_EQ(outcome.status, 1) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(outcome.err, c.error);
    }
    // No case may change the workout, even when it is named as its own output. The pipe must still
    // be a FIFO rather than a file written in its place.
    EXPECT_EQ(testing::read_bytes(workout), before);
    struct stat st {};
    ASSERT_EQ(::lstat(home.file("pipe.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // An export through a symbolic link writes the file it names and keeps the link.
    ASSERT_EQ(::symlink("table.csv", home.file("link.csv").c_str()), 0);
    auto linked = cli({"csv", workout, home.file("link.csv")});
    EXPECT_EQ(linked.status, 0) << linked.err;
    // lstat inspects the link itself, which must still be a link after the CSV was written through
    // it.
    ASSERT_EQ(::lstat(home.file("link.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(testing::file_exists(home.file("table.csv")));
}

TEST_F(Cli, RenameOfACutFileIsAReadFailureAndNamesAreEscaped) {
    std::string workout = stopwatch_file();
    std::vector<uint8_t> bytes = testing::read_bytes(workout);
    const std::string cut = home.file("cut.tkl");
    // Keeps only the first 100 bytes, so bytes.begin() + 100 needs the written workout to be at
    // least that long.
    testing::write_bytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    auto renamed = cli({"rename", cut, "x"});
    EXPECT_EQ(renamed.status, 1);
    EXPECT_EQ(renamed.err, "Cannot read the workout file '" + cut + "'\n");
    // The failed rename must leave the cut file at its 100 bytes rather than rewriting it.
    EXPECT_EQ(testing::read_bytes(cut).size(), 100u);

    // The new name contains a newline, a tab and an ANSI colour escape.
    ASSERT_EQ(cli({"rename", workout, "two\nlines\t\x1B[31mred"}).status, 0);
    auto info = cli({"info", workout});
    // Info prints the control characters as the text \n, \t and \x1B, and no raw escape byte
    // reaches stdout. The leading newline anchors the match at the start of the name line.
    EXPECT_NE(info.out.find("\nname: two\\nlines\\t\\x1B[31mred\n"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find('\x1B'), std::string::npos);
}

}  // namespace
}  // namespace kestrun
