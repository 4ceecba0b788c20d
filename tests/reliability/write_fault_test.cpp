// Every writer of the program against a write that cannot complete: a file-size limit (as a quota
// or a full disk shows itself to a process) and a small file system that is full. The writer must
// report the failure and the disk must be as it was: the old file byte for byte, no new file, no
// temporary file. Each case then writes once more without the fault, so it is known to write.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "export/kml_writer.h"
#include "export/lap_export.h"
#include "export/workout_export.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "platform/registry_store.h"
#include "seriallink/dump_file.h"
#include "settings/library_state.h"
#include "settings/migration.h"
#include "support/temp_dir.h"
#include "workout/file_copy.h"
#include "workout/file_writers.h"
#include "workout/track_log_file.h"
#include "workout/workout_name.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::vector<uint8_t>>;

Snapshot snapshot(const std::string& folder) {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] =
                testing::read_bytes(entry.path().string());
    }
    return files;
}

std::string differences(const Snapshot& before, const Snapshot& after) {
    std::string out;
    for (const auto& [name, bytes] : before) {
        auto found = after.find(name);
        if (found == after.end())
            out += " lost " + name + ";";
        else if (found->second != bytes)
            out += " changed " + name + ";";
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name))
            out += " left " + name + ";";
    }
    return out;
}

TrackPoint point(int i) {
    TrackPoint p;
    p.set_point_type(0);
    p.set_satellites(6);
    p.set_datetime(11, 2, 7, 8, static_cast<uint8_t>(i / 60 % 60), static_cast<uint8_t>(i % 60));
    p.set_longitude(75000000 + i * 900);
    p.set_latitude(465000000 + i * 700);
    p.set_altitude(400);
    return p;
}

TrackLog track_of(int points) {
    TrackLog track;
    for (int i = 0; i < points; ++i)
        track.add(point(i));
    return track;
}

Workout workout_of(int laps) {
    Workout workout;
    workout.summary.set_start(11, 2, 7, 8, 25, 50);
    workout.summary.set_lap_count(static_cast<uint8_t>(laps));
    for (int i = 0; i < laps; ++i) {
        LapRecord lap;
        lap.set_split(0, static_cast<uint8_t>(i % 60), 5, 12);
        workout.add_lap(lap);
    }
    return workout;
}

// File > Export of a small workout (version 0), then of a large one over it (version 1).
bool export_as(const std::string& folder, int version, const char* out_name) {
    if (version == 0) {
        write_track_log_v23_to(folder + "/small.tkl", workout_of(2), track_of(6), "s", 1.0);
        write_track_log_v23_to(folder + "/large.tkl", workout_of(40), track_of(700), "l", 1.0);
    }
    return export_workout(folder + (version ? "/large.tkl" : "/small.tkl"), folder + "/" + out_name,
                          WorkoutExportOptions{}) == kExportWritten;
}

// Version 0 makes the old state (and whatever the new write needs); version 1 is the new write,
// larger than the old file. True when the writer reports success.
struct WriterCase {
    const char* name;
    std::function<bool(const std::string& folder, int version)> write;
};

const std::vector<WriterCase>& writer_cases() {
    static const std::vector<WriterCase> cases = {
        {"track log",
         [](const std::string& f, int v) {
             return write_track_log_v23_to(f + "/w.tkl", workout_of(v ? 40 : 2),
                                           track_of(v ? 600 : 8), v ? "new" : "old",
                                           1.0) == kWriteOk;
         }},
        {"track only",
         [](const std::string& f, int v) {
             return write_track_only_v30_to(f + "/t.tkl", track_of(v ? 600 : 8), "x") == kWriteOk;
         }},
        {"lap file",
         [](const std::string& f, int v) {
             return write_lap_file_to(f + "/w.ss", workout_of(v ? 90 : 2), "laps") == kWriteOk;
         }},
        {"name change",
         [](const std::string& f, int v) {
             if (v == 0)
                 return write_track_log_v23_to(f + "/n.tkl", workout_of(3), track_of(50), "old",
                                               1.0) == kWriteOk;
             return change_workout_name(f + "/n.tkl", "a new name") == 0;
         }},
        {"stopwatch sessions",
         [](const std::string& f, int v) {
             LibraryPaths paths;
             paths.data_path = f;
             paths.user_name = "user";
             library_state().set_paths(paths);
             fs::create_directories(f + "/user");
             StopwatchSession session;
             session.start = {11, 2, 7, 8, static_cast<uint8_t>(v ? 30 : 25), 50};
             for (uint32_t i = 1; i <= (v ? 90u : 2u); ++i)
                 session.laps.push_back(i * 0x100);
             std::vector<std::string> saved;
             return write_stopwatch_sessions({session}, saved) == kWriteOk;
         }},
        {"workout copy",
         [](const std::string& f, int v) {
             if (v == 0) {
                 write_track_only_v30_to(f + "/small.tkl", track_of(4), "s");
                 write_track_only_v30_to(f + "/large.tkl", track_of(800), "l");
             }
             return copy_file_safely(f + (v ? "/large.tkl" : "/small.tkl"), f + "/copy.tkl",
                                     true) == kCopyOk;
         }},
        {"GPX export", [](const std::string& f, int v) { return export_as(f, v, "w.gpx"); }},
        {"TCX export", [](const std::string& f, int v) { return export_as(f, v, "w.tcx"); }},
        {"lap table",
         [](const std::string& f, int v) {
             Workout workout = workout_of(v ? 90 : 2);
             return write_lap_csv(&workout, f + "/laps.csv") == kLapCsvWritten;
         }},
        {"KML",
         [](const std::string& f, int v) {
             TrackLog track = track_of(v ? 400 : 3);
             return write_workout_kml(&track, f + "/w.kml", KmlOptions{}, KmlUser{}) == kKmlWritten;
         }},
        {"memory dump",
         [](const std::string& f, int v) {
             if (v == 0)
                 return write_file_atomically(f + "/watch.ram", std::string_view("old dump")) == 0;
             return create_dump_file(f + "/watch.ram") == 0;
         }},
        {"settings",
         [](const std::string& f, int v) {
             std::vector<ProfileEntry> entries;
             for (int i = 0; i < (v ? 80 : 2); ++i)
                 entries.emplace_back("Key" + std::to_string(i), "value " + std::to_string(i));
             return write_profile_strings(f + "/Watch.ini", "Settings", entries) == 0;
         }},
        {"registry store",
         [](const std::string& f, int v) {
             ::setenv("KESTRUN_REGISTRY", (f + "/registry.ini").c_str(), 1);
             RegKey key(RegistryRoot::kCurrentUser, kVelmoraKey);
             return v ? key.set_text("Note", std::string(250, 'n'))
                      : key.set_text("DebugView", "0");
         }},
        {"migration",
         [](const std::string& f, int v) {
             ::setenv("KESTRUN_PROGRAM_DIR", f.c_str(), 1);
             if (v == 0) {
                 std::vector<ProfileEntry> user;
                 for (int i = 0; i < 80; ++i)
                     user.emplace_back("Key" + std::to_string(i), std::string(20, 'u'));
                 return write_profile_string(f + "/Watch.ini", "S", "K", "V") == 0 &&
                        write_profile_section(f + "/old.ini", "runner", user) == 0;
             }
             MigrateOldSettings();
             // Migration keeps old.ini until everything it carries has reached Watch.ini.
             return !fs::exists(f + "/old.ini");
         }},
    };
    return cases;
}

// The checks of one case, run in a child that has its fault in place by then.
std::string run_case(const WriterCase& c, const std::string& folder,
                     const std::function<std::string()>& make_fault,
                     const std::function<void()>& lift_fault) {
    std::string problems;
    if (!c.write(folder, 0))
        return "the old state could not be written";
    std::string fault = make_fault();
    if (!fault.empty())
        return fault;
    Snapshot before = snapshot(folder);
    if (c.write(folder, 1))
        problems += " the write reported success;";
    std::string changed = differences(before, snapshot(folder));
    if (!changed.empty())
        problems += changed;
    lift_fault();
    if (!c.write(folder, 1))
        problems += " without the fault the write fails too;";
    return problems;
}

void prepare_child() {
    // The writer itself must survive the limit: start from the default disposition.
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST(WriteFaults, EveryWriterSurvivesAFileSizeLimit) {
    for (const WriterCase& c : writer_cases()) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string folder = dir.path();
        testing::ChildReport report = testing::run_in_child([&] {
            prepare_child();
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            auto make_fault = [&]() -> std::string {
                // Half the largest file there: every new file, all larger than the old, is cut.
                std::uintmax_t largest = 64;
                for (const auto& [name, bytes] : snapshot(folder))
                    largest = std::max<std::uintmax_t>(largest, bytes.size());
                rlimit limited = saved;
                limited.rlim_cur = largest / 2;
                return ::setrlimit(RLIMIT_FSIZE, &limited) == 0 ? "" : "no file-size limit";
            };
            auto lift_fault = [&] { ::setrlimit(RLIMIT_FSIZE, &saved); };
            return run_case(c, folder, make_fault, lift_fault);
        });
        EXPECT_TRUE(report.exited) << "ended by signal " << report.signal;
        EXPECT_EQ(report.problems, "");
    }
}

// Fills the file system of `folder` up to the last byte with one file.
std::string fill_up(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return "no filler file";
    std::vector<char> chunk(1 << 16, 'f');
    for (std::size_t size = chunk.size(); size > 0; size /= 2) {
        while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    ::close(fd);
    return "";
}

bool write_text(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of this child's own, where it may mount a small file system: as root
// directly, otherwise inside a user namespace where the user is root of its own files.
bool enter_private_mount_namespace() {
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           write_text("/proc/self/setgroups", "deny") &&
           write_text("/proc/self/uid_map", "0 " + uid + " 1") &&
           write_text("/proc/self/gid_map", "0 " + gid + " 1");
}

TEST(WriteFaults, EveryWriterSurvivesAFullFileSystem) {
    for (const WriterCase& c : writer_cases()) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string mount_point = dir.file("small");
        fs::create_directories(mount_point);
        testing::ChildReport report = testing::run_in_child([&]() -> std::string {
            prepare_child();
            // A private mount namespace: the small file system is seen by this child only.
            if (!enter_private_mount_namespace() ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=4m") != 0)
                return "SKIP: no small file system can be mounted here";
            const std::string folder = mount_point + "/data";
            fs::create_directories(folder);
            const std::string filler = mount_point + "/filler";
            std::string problems = run_case(
                c, folder, [&] { return fill_up(filler); }, [&] { ::unlink(filler.c_str()); });
            ::umount2(mount_point.c_str(), MNT_DETACH);
            return problems;
        });
        if (report.problems.rfind("SKIP", 0) == 0)
            GTEST_SKIP() << report.problems;
        EXPECT_TRUE(report.exited) << "ended by signal " << report.signal;
        EXPECT_EQ(report.problems, "");
    }
}

}  // namespace
}  // namespace kestrun
