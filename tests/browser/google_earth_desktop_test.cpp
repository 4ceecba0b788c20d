// Finding Google Earth on a Linux desktop, and what the launch does with each finding.
#include "export/google_earth_desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/launcher.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

using Kind = GoogleEarthTarget::Kind;

// Cases run from the first place looked at to the last: a program in the AppPath folder beats the
// install path, the install path is used when the folder lacks one, a program on PATH beats a KML
// application, and with none of these the kind is kNone even when AppPath is set.
TEST(GoogleEarthDesktop, FindsTheProgramInOrder) {
    struct Case {
        const char* what;
        std::string app_path;
        std::set<std::string> executables;
        std::string on_path;
        std::string kml_application;
        Kind kind;
        std::string found;
    } cases[] = {
        {"AppPath folder with google-earth-pro",
         "/usr/ge",
         {"/usr/ge/google-earth-pro", kGoogleEarthInstallPath},
         "",
         "",
         Kind::kProgram,
         "/usr/ge/google-earth-pro"},
        {"AppPath folder with googleearth, slash kept once",
         "/usr/ge/",
         {"/usr/ge/googleearth"},
         "",
         "",
         Kind::kProgram,
         "/usr/ge/googleearth"},
        {"AppPath without the program: the install place",
         "/usr/ge",
         {kGoogleEarthInstallPath},
         "",
         "",
         Kind::kProgram,
         kGoogleEarthInstallPath},
        {"on PATH",
         "",
         {},
         "/usr/bin/google-earth-pro",
         "marble_kml.desktop",
         Kind::kProgram,
         "/usr/bin/google-earth-pro"},
        {"no program, a KML application",
         "",
         {},
         "",
         "marble_kml.desktop",
         Kind::kKmlApplication,
         "marble_kml.desktop"},
        {"nothing", "/usr/ge", {}, "", "", Kind::kNone, ""},
    };
    // A fresh fake per case; only the name google-earth-pro is answered on PATH, and a KML
    // application only for kKmlMimeType.
    for (const Case& c : cases) {
        FakeDesktopLookup desktop;
        desktop.executables = c.executables;
        if (!c.on_path.empty())
            desktop.on_path["google-earth-pro"] = c.on_path;
        if (!c.kml_application.empty())
            desktop.applications[kKmlMimeType] = c.kml_application;
        GoogleEarthTarget target = find_google_earth(c.app_path, desktop);
        EXPECT_EQ(target.kind, c.kind) << c.what;
        // A KML application is reported in application and everything else in program, which stays
        // empty for kNone.
        EXPECT_EQ(c.kind == Kind::kKmlApplication ? target.application : target.program, c.found)
            << c.what;
    }
}

// A found program is started with the KML path as its one argument, spaces and # untouched; a KML
// application instead gets a percent-encoded file URL without asking; with neither, the user is
// asked on the first call only.
TEST(GoogleEarthDesktop, LaunchStartsTheProgramOrOpensTheFileOrOffersThePageOnce) {
    const std::string kml = "/home/u/my run #1.kml";
    auto never = [](const std::string&) { return true; };
    {
        FakeDesktopLookup desktop;
        desktop.executables = {kGoogleEarthInstallPath};
        FakeLauncher launcher;
        GoogleEarthSettings settings;
        EXPECT_EQ(launch_google_earth(kml, settings, never, launcher, desktop),
                  GoogleEarthLaunch::kStarted);
        ASSERT_EQ(launcher.started.size(), 1u);
        EXPECT_EQ(launcher.started[0].program, kGoogleEarthInstallPath);
        EXPECT_EQ(launcher.started[0].arguments, std::vector<std::string>{kml});
    }
    {
        FakeDesktopLookup desktop;
        desktop.applications[kKmlMimeType] = "org.gnome.Maps.desktop";
        FakeLauncher launcher;
        GoogleEarthSettings settings;
        int asked = 0;
        auto ask = [&](const std::string&) { return ++asked, true; };
        EXPECT_EQ(launch_google_earth(kml, settings, ask, launcher, desktop),
                  GoogleEarthLaunch::kStarted);
        EXPECT_EQ(launcher.opened_urls,
                  std::vector<std::string>{"file:///home/u/my%20run%20%231.kml"});
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(settings.warn_disabled);
    }
    for (bool ok : {false, true}) {
        FakeDesktopLookup desktop;
        FakeLauncher launcher;
        GoogleEarthSettings settings;
        int asked = 0;
        // The comma operator counts the call and then returns ok as the user's answer.
        auto ask = [&](const std::string&) { return ++asked, ok; };
        EXPECT_EQ(launch_google_earth(kml, settings, ask, launcher, desktop),
                  GoogleEarthLaunch::kWarned);
        EXPECT_EQ(launch_google_earth(kml, settings, ask, launcher, desktop),
                  GoogleEarthLaunch::kNothing);
        // The same settings go to both calls, so what the first call leaves in them makes the
        // second return kNothing without asking; a URL is opened only when the answer was true.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(launcher.opened_urls.size(), ok ? 1u : 0u);
        EXPECT_TRUE(launcher.started.empty());
    }
}

// Letters, digits, '-', '_', '.', '~' and '/' are kept; '%' becomes %25, a space %20, 'ä' its two
// UTF-8 bytes %C3%A4, and '?' %3F.
TEST(GoogleEarthDesktop, FileUrlEncodesWhatIsNotPlain) {
    EXPECT_EQ(file_url("/a/b-c_d.e~f/x.kml"), "file:///a/b-c_d.e~f/x.kml");
    EXPECT_EQ(file_url("/tmp/100% ä?.kml"), "file:///tmp/100%25%20%C3%A4%3F.kml");
}

// Runs the real POSIX lookup on a temporary file holding "#!": without the execute bit it is
// neither executable nor found, and the search must walk past a missing folder and an empty PATH
// entry to reach the temporary folder.
TEST(GoogleEarthDesktop, RunningDesktopFindsOnlyProgramsItMayRun) {
    testing::TempDir dir;
    const std::string program = dir.file("google-earth-pro");
    testing::write_bytes(program, {'#', '!'});
    PosixDesktopLookup desktop;
    const char* saved = std::getenv("PATH");
    const std::string saved_path = saved ? saved : "";
    ::setenv("PATH", ("/nonexistent::" + dir.path()).c_str(), 1);
    EXPECT_FALSE(desktop.is_executable(program));
    EXPECT_EQ(desktop.find_on_path("google-earth-pro"), "");
    ::chmod(program.c_str(), 0755);
    EXPECT_TRUE(desktop.is_executable(program));
    // A folder is refused though folders carry execute bits, names with a path part are not
    // searched, and a string that isn't a MIME type gets no application.
    EXPECT_FALSE(desktop.is_executable(dir.path())) << "a folder is no program";
    EXPECT_EQ(desktop.find_on_path("google-earth-pro"), program);
    EXPECT_EQ(desktop.find_on_path("../google-earth-pro"), "");
    EXPECT_EQ(desktop.default_application("text/plain; rm -rf /"), "") << "not a MIME type";
    ::setenv("PATH", saved_path.c_str(), 1);
}

}  // namespace
}  // namespace kestrun
