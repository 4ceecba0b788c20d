// A process that rewrites a workout over and over is killed at random moments. After every kill
// the workout is the old or the new version byte for byte, and the next writer into the folder
// removes the temporary file the killed one left.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/temporary_files.h"
#include "support/temp_dir.h"
#include "workout/file_writers.h"
#include "workout/track_log_file.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;

TrackLog track_of(int points, int shift) {
    TrackLog track;
    for (int i = 0; i < points; ++i) {
        TrackPoint p;
        p.set_satellites(5);
        p.set_datetime(11, 2, 7, 9, static_cast<uint8_t>(i / 60 % 60),
                       static_cast<uint8_t>(i % 60));
        p.set_longitude(80000000 + i * shift);
        p.set_latitude(470000000 - i * shift);
        track.add(p);
    }
    return track;
}

struct Version {
    Workout workout;
    TrackLog track;
    std::string name;
    std::vector<uint8_t> bytes;
};

bool write_version(const std::string& path, const Version& v) {
    return write_track_log_v23_to(path, v.workout, v.track, v.name, 1.0) == kWriteOk;
}

std::vector<std::string> temporary_files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (is_temporary_file_name(name))
            names.push_back(name);
    }
    return names;
}

TEST(CrashDuringRewrite, EveryKillLeavesTheOldOrTheNewVersionAndNoStaleTemporaryFile) {
    testing::TempDir dir;
    const std::string path = dir.file("20110207082550.tkl");
    Version versions[2];
    versions[0].track = track_of(300, 11);
    versions[0].name = "morning run";
    versions[1].track = track_of(650, 17);
    versions[1].name = "evening run, longer";
    versions[1].workout.summary.set_lap_count(0);
    for (Version& v : versions) {
        ASSERT_TRUE(write_version(path, v));
        v.bytes = testing::read_bytes(path);
    }
    ASSERT_NE(versions[0].bytes, versions[1].bytes);

    // The kill moments spread over one rewrite and its neighbours, however fast this machine
    // writes.
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(write_version(path, versions[i % 2]));
    const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - started) /
                       10;
    std::mt19937 random(20110207);
    std::uniform_int_distribution<long> delay(0, std::max<long>(cycle.count(), 200));

    int killed_mid_write = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            (void)!::write(ready[1], "r", 1);
            for (int n = kill;; ++n)
                write_version(path, versions[n % 2]);
        }
        ::close(ready[1]);
        char byte;
        // Waits for the child to reach its loop; the random pause only chooses the moment.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);

        std::vector<uint8_t> now = testing::read_bytes(path);
        ASSERT_TRUE(now == versions[0].bytes || now == versions[1].bytes)
            << "kill " << kill << " left " << now.size() << " bytes of neither version";
        // At most the killed writer's own file: the writer before it cleaned up after its kill.
        std::vector<std::string> left = temporary_files_in(dir.path());
        ASSERT_LE(left.size(), 1u) << "kill " << kill;
        killed_mid_write += static_cast<int>(left.size());
    }
    EXPECT_GT(killed_mid_write, 0) << "no kill landed inside a write";
    RecordProperty("cycle_us", static_cast<int>(cycle.count()));
    RecordProperty("killed_mid_write", killed_mid_write);

    // The next run, by a writer or by a library scan, leaves nothing stale.
    ASSERT_TRUE(write_version(path, versions[0]));
    EXPECT_EQ(testing::read_bytes(path), versions[0].bytes);
    EXPECT_TRUE(temporary_files_in(dir.path()).empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kestrun
