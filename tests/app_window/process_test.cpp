/*
 * Runs the built kestrun program as a child process with the fixture's environment and checks its
 * behaviour from outside: version and help output, refusal of a wrong start option, a hidden start
 * that ends by itself, and a second start against a running first one. A first instance is spawned
 * and waited for until a socket whose name starts with WATCH_30591- shows in the runtime folder. A
 * second start then runs to its end, and the first is stopped with SIGTERM. Results come from exit
 * codes, output, the log file and the stored Position key.
 */
#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app_fixture.h"
#include "support/process.h"

namespace kestrun::testing {
namespace {

namespace fs = std::filesystem;

// The build passes the program's folder in KESTRUN_BIN_DIR.
const std::string kKestrun = std::string(KESTRUN_BIN_DIR) + "/kestrun";

class ProcessTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        make_user_folder();
    }
    // The first instance listens once its window is up.
    bool wait_until_listening(pid_t pid) {
        // Up to 1000 tries 20 ms apart, about 20 seconds; a child that has exited ends the wait at
        // once, and that waitpid also reaps it.
        for (int i = 0; i < 1000; ++i) {
            for (const auto& entry : fs::directory_iterator(dir_.file("run")))
                if (entry.path().filename().string().starts_with("WATCH_30591-"))
                    return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static int wait_exit(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        // -1 when the child did not exit normally, as when a signal ended it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log_file() const { return dir_.file("home/Kestrun/watch.log"); }
};

TEST_F(ProcessTest, VersionAndHelpNeedNoDisplay) {
    Outcome version = run_program({kKestrun, "--version"}, {}, dir_.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kestrun 0.1.0\n");
    Outcome help = run_program({kKestrun, "--help"}, {}, dir_.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("/startup"), std::string::npos);
}

TEST_F(ProcessTest, WrongStartOptionEndsBeforeAnyWindowWithALine) {
    Outcome help = run_program({kKestrun, "--help"}, {}, dir_.path());
    EXPECT_NE(help.out.find("--select FILE"), std::string::npos);
    Outcome wrong = run_program({kKestrun, "--tab", "calendar"}, {}, dir_.path());
    // Status 2 and one line on stderr with the program's name in front; the tab value is refused
    // before any window opens.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "kestrun: --tab takes laps, chart or map, not \"calendar\"\n");
}

TEST_F(ProcessTest, HiddenStartInitialisesSavesAndEndsByItself) {
    // Mixed case still counts as the start switch, so the program initialises, saves and exits
    // without being told to.
    Outcome hidden = run_program({kKestrun, "/StartUp"}, environment(), dir_.path());
    EXPECT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_FALSE(user_key("Position").empty());
    EXPECT_TRUE(fs::exists(log_file()));
}

// A second start with "/startup" ends before any window when the first instance answers; with
// "SingleInstance" 0 it runs on its own, which its new log file shows.
TEST_F(ProcessTest, SecondStartDefersToTheFirstUnlessSeveralMayRun) {
    for (const char* single : {"1", "0"}) {
        SCOPED_TRACE(std::string("SingleInstance=") + single);
        set_switch("SingleInstance", single);
        // Started with no arguments, so it opens its window on the offscreen platform.
        const pid_t first = spawn_program({kKestrun}, environment(), dir_.file("first.out"),
                                          dir_.file("first.err"));
        ASSERT_GT(first, 0);
        ASSERT_TRUE(wait_until_listening(first)) << text_of(dir_.file("first.err"));
        // Removed once the first is up, so a log file after the second run can only be the
        // second's.
        fs::remove(log_file());

        Outcome second = run_program({kKestrun, "/startup"}, environment(), dir_.path());
        EXPECT_EQ(second.status, 0) << second.err;
        // With 1 the second defers and writes no log; with 0 it runs on its own and writes one.
        EXPECT_EQ(fs::exists(log_file()), std::string(single) == "0");
        EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance still runs";

        // The end of the desktop session runs the first instance's exit sequence.
        fs::remove(dir_.file("program/Watch.ini"));
        // Watch.ini was just removed, so a Position found after the exit was written by the exit
        // sequence.
        kill(first, SIGTERM);
        EXPECT_EQ(wait_exit(first), 0);
        EXPECT_FALSE(user_key("Position").empty());
        // Emptied so the next round's wait does not find this round's socket.
        for (const auto& entry : fs::directory_iterator(dir_.file("run")))
            fs::remove_all(entry.path());
    }
}

}  // namespace
}  // namespace kestrun::testing
