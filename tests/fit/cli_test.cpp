// `kestrun-cli import` of FIT files and of whole folders, run as its own process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fit_builder.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

using namespace fit_testing;

// Both paths come from macros supplied at build time; kBin is where kestrun-cli is looked for.
const std::string kBin = KESTRUN_BIN_DIR;
const std::string kData = KESTRUN_FIT_TESTDATA;

// Each test gets a fresh home directory with HOME, the XDG directories and KESTRUN_PROGRAM_DIR
// pointed into it. The CLI's settings and data therefore stay inside the temporary directory.
struct CliFit : ::testing::Test {
    testing::TempDir home;
    std::vector<std::string> env;
    // This member is initialised from home, so it relies on home being declared above it, since
    // members are built in declaration order.
    std::string library = home.file("library");

    void SetUp() override {
        // When the binary has not been built, the test is skipped rather than failed.
        if (::access((kBin + "/kestrun-cli").c_str(), X_OK) != 0)
            GTEST_SKIP() << "kestrun-cli is not built";
        env = {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.file("config"),
               "XDG_DATA_HOME=" + home.file("data"), "KESTRUN_PROGRAM_DIR=" + home.path()};
        ::mkdir(library.c_str(), 0777);
    }

    // Prepends the binary and "--data-path library" to the arguments, then runs the program with
    // the fixture's environment, in home, capturing its status and output.
    testing::Outcome cli(std::vector<std::string> args) {
        args.insert(args.begin(), {kBin + "/kestrun-cli", "--data-path", library});
        return testing::run_program(args, env, home.path());
    }

    // Returns paths relative to the library, with the separator after it dropped, sorted so that
    // comparisons don't depend on the directory iteration order.
    std::vector<std::string> library_files() {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(library)) {
            if (entry.is_regular_file())
                files.push_back(entry.path().string().substr(library.size() + 1));
        }
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(CliFit, ImportsAFitFileAndRefusesDamagedOnesWritingNothing) {
    auto walk = cli({"import", kData + "/garmin-fenix-5-walk.fit"});
    EXPECT_EQ(walk.status, 0) << walk.err;
    EXPECT_EQ(walk.out, "Import file is done\n");
    EXPECT_EQ(library_files(), std::vector<std::string>{"user/2017/06/20170611143251.tkl"});
    auto laps = cli({"laps", library + "/user/2017/06/20170611143251.tkl"});
    EXPECT_NE(laps.out.find("No. of laps\t1\n"), std::string::npos) << laps.out;

    std::string damaged = read_file(kData + "/2013-02-06-12-11-14.fit");
    // Flipping one bit in the middle keeps the file's size but breaks its checksum.
    damaged[damaged.size() / 2] ^= 0x10;
    write_file(home.file("damaged.fit"), damaged);
    // Builds a minimal FIT file whose only message is global 0 with field 0 set to 2; the import
    // refuses it as holding no activity.
    FitBuilder settings;
    settings.define(0, 0, {{0, 1, kEnum}}).data(0, {2});
    write_file(home.file("settings.FIT"), settings.file());
    const struct {
        std::string path;
        std::string err;
    } refused[] = {
        {home.file("damaged.fit"),
         "Error in file importing\n\nThe file is damaged: its check sum does not match\n"},
        {home.file("settings.FIT"),
         "Error in file importing\n\nThe file holds no activity (settings, a course or the "
         "like)\n"},
        {kData + "/activity-settings-nodata.fit",
         "Error in file importing\n\nThe file is cut short\n"},
    };
    for (const auto& r : refused) {
        auto outcome = cli({"import", r.path});
        EXPECT_EQ(outcome.status, 1) << r.path;
        EXPECT_EQ(outcome.err, r.err);
    }
    // Only the walk from the first import is left, so none of the refused files wrote anything.
    EXPECT_EQ(library_files().size(), 1u);
}

TEST_F(CliFit, FolderImportedTwiceFilesNothingTwice) {
    const std::string folder = home.file("watch");
    std::filesystem::create_directories(folder + "/GARMIN/Activity");
    for (const char* name : {"Activity.fit", "activity-settings.fit", "garmin-fenix-5-walk.fit",
                             "activity-settings-nodata.fit"}) {
        std::filesystem::copy_file(kData + "/" + name, folder + "/GARMIN/Activity/" + name);
    }
    write_file(folder + "/notes.txt", "not a workout");
    write_file(folder + "/run.gpx",
               "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2019-01-02T03:04:05Z</time>"
               "</trkpt></trkseg></trk></gpx>");
    const std::string in = folder + "/GARMIN/Activity/";
    const std::string out = library + "/user/";

    // The expected output lists files in byte order of their paths. notes.txt is not mentioned,
    // and activity-settings.fit is skipped because it maps to the same library file as
    // Activity.fit. One failure makes the status 1.
    auto first = cli({"import", folder});
    EXPECT_EQ(first.status, 1) << first.err;
    EXPECT_EQ(first.out,
              in + "Activity.fit: imported as " + out + "2012/04/20120409212226.tkl\n" + in +
                  "activity-settings-nodata.fit: failed: The file is cut short\n" + in +
                  "activity-settings.fit: skipped, already in the library as " + out +
                  "2012/04/20120409212226.tkl\n" + in + "garmin-fenix-5-walk.fit: imported as " +
                  out + "2017/06/20170611143251.tkl\n" + folder + "/run.gpx: imported as " + out +
                  "2019/01/20190102030405.tkl\n" + "3 imported, 1 skipped, 1 failed\n");
    const auto files = library_files();
    EXPECT_EQ(files.size(), 3u);

    // The four files that were imported or already present are all skipped now, the cut-short file
    // fails again, and the library is unchanged.
    auto second = cli({"import", folder});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.out.find("0 imported, 4 skipped, 1 failed\n"), std::string::npos)
        << second.out;
    EXPECT_EQ(library_files(), files);

    // With the failing file removed the status becomes 0, so failures set the status and skips do
    // not.
    std::filesystem::remove(in + "activity-settings-nodata.fit");
    auto clean = cli({"import", folder});
    EXPECT_EQ(clean.status, 0);
    EXPECT_NE(clean.out.find("0 imported, 4 skipped, 0 failed\n"), std::string::npos);
}

// Size alone refuses no streamed file: a GPX far larger than any track log, padded with comments.
TEST_F(CliFit, LargeGpxIsNotRefusedForItsSize) {
    {
        // The file is written through stdio inside its own scope, so it is closed before the CLI
        // reads it.
        std::FILE* f = std::fopen(home.file("big.gpx").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("<gpx><trk><trkseg>", f);
        const std::string padding(1 << 16, ' ');
        for (int i = 0; i < 1100; ++i)  // about 70 MB
            std::fprintf(f, "<!--%s-->\n", padding.c_str());
        // The only track point comes after all the padding, so the import must read to the end of
        // the file to find it.
        std::fputs("<trkpt lat=\"1\" lon=\"2\"><time>2019-01-02T03:04:05Z</time></trkpt>", f);
        std::fputs("</trkseg></trk></gpx>", f);
        std::fclose(f);
    }
    auto outcome = cli({"import", home.file("big.gpx")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(library_files(), std::vector<std::string>{"user/2019/01/20190102030405.tkl"});
}

}  // namespace
}  // namespace kestrun
