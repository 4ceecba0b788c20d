/*
 * Checks resolve_program_folders, which picks the folder for program files and the folder for
 * settings from the executable's folder, an override folder and a base settings folder, across the
 * layouts listed below. A second test checks that the settings path helper creates its folder on
 * first use.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/temp_dir.h"

namespace kestrun {
namespace {

using testing::TempDir;

// Paths starting with "/" are absolute, others lie in the test's temporary folder; an empty
// override means none.
struct FolderCase {
    const char* label;
    const char* executable;  // relative to the temporary folder
    const char* override_folder;
    const char* files;  // expected, relative to the temporary folder
    const char* settings;
};

// The temporary folder holds an installed prefix "usr" (bin/ and share/kestrun/), a build folder
// "build" (bin/ only), and a "tools" folder with share/kestrun/ beside it but no bin/ name.
class ProgramFolderRule : public ::testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        for (const char* folder :
             {"usr/bin", "usr/share/kestrun/Lang", "build/bin", "tools", "share/kestrun", "config"})
            std::filesystem::create_directories(dir_.file(folder));
    }
    // Absolute paths, such as "/bin", are kept; others are placed in the temporary folder.
    std::string at(const char* relative) const {
        return relative[0] == '/' ? relative : dir_.file(relative);
    }
    TempDir dir_;
};

TEST_P(ProgramFolderRule, DecidesWhereFilesAndSettingsLive) {
    const FolderCase& c = GetParam();
    // An empty override stays empty rather than becoming the temporary folder itself.
    std::string override_folder = c.override_folder[0] ? at(c.override_folder) : std::string();
    ProgramFolders folders =
        resolve_program_folders(at(c.executable), override_folder, dir_.file("config"));
    EXPECT_EQ(folders.files, at(c.files));
    EXPECT_EQ(folders.settings, at(c.settings));
}

// An executable folder named bin with share/kestrun beside it sends files there and settings under
// the base folder; otherwise both stay in the executable folder; an override wins over both, and
// trailing slashes are dropped.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProgramFolderRule,
    ::testing::Values(
        FolderCase{"Installed", "usr/bin", "", "usr/share/kestrun", "config/kestrun"},
        FolderCase{"InstalledTrailingSlash", "usr/bin/", "", "usr/share/kestrun", "config/kestrun"},
        FolderCase{"BuildFolderWithoutShare", "build/bin", "", "build/bin", "build/bin"},
        FolderCase{"NotNamedBin", "tools", "", "tools", "tools"},
        FolderCase{"OverrideBeatsInstalled", "usr/bin", "mine/", "mine", "mine"},
        FolderCase{"OverrideBeatsBuildFolder", "build/bin", "mine", "mine", "mine"},
        FolderCase{"RootBinWithoutShare", "/bin", "", "/bin", "/bin"}),
    [](const ::testing::TestParamInfo<FolderCase>& param) {
        // The label becomes the test's name.
        return std::string(param.param.label);
    });

// Points KESTRUN_PROGRAM_DIR at a folder not yet made, and puts the variable back at the end.
TEST(ProgramSettingsFolder, IsCreatedOnFirstUse) {
    TempDir dir;
    const char* old = std::getenv("KESTRUN_PROGRAM_DIR");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("KESTRUN_PROGRAM_DIR", dir.file("new/kestrun").c_str(), 1);

    // Asking for a settings file path creates the folder; program_file_path resolves under the
    // same folder.
    EXPECT_EQ(program_settings_file_path("Watch.ini"), dir.file("new/kestrun/Watch.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("new/kestrun")));
    EXPECT_EQ(program_file_path("Lang"), dir.file("new/kestrun/Lang"));

    if (saved)
        ::setenv("KESTRUN_PROGRAM_DIR", saved->c_str(), 1);
    else
        ::unsetenv("KESTRUN_PROGRAM_DIR");
}

}  // namespace
}  // namespace kestrun
