/*
 * Tests write_stopwatch_sessions, which turns downloaded stopwatch sessions into track log files
 * in the current activity's workout folder and lists in its output vector each path it saved. Each
 * session's start names its file as year/month/stamp.tkl, so two sessions that start in the same
 * second share one path. Expected files are built with FileBytes and compared byte for byte, or
 * read back through read_track_log to check the lap count, header time shift and name. The later
 * tests cover a file that already exists, a blocked path and missing folders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "file_fixture.h"
#include "workout/track_log_file.h"
#include "workout/workout_name.h"

namespace kestrun {
namespace {

using namespace testing;

// Builds a session starting on 2011-02-07 at 08:25 and the given second. The fields run year (two
// digits), month, day, hour, minute, second, which gives file names such as 20110207082550.tkl.
StopwatchSession session(uint8_t second, std::vector<uint32_t> laps) {
    StopwatchSession s;
    s.start = {11, 2, 7, 8, 25, second};
    s.laps = std::move(laps);
    return s;
}

TEST(WriteStopwatchSessions, WritesTheStopwatchLayout) {
    LibraryFixture library;
    std::vector<std::string> saved;
    // BCD digits above 9 in hours, minutes and seconds (12:47:59) tell decoding from copying.
    ASSERT_EQ(write_stopwatch_sessions({session(50, {0x01020345, 0x00000099, 0x12475923})}, saved),
              0);
    // The stamp comes from the start: 11/2/7 08:25:50 gives the folder 2011/02 and the name
    // 20110207082550.tkl.
    std::string path = library.workout_folder() + "/2011/02/20110207082550.tkl";
    ASSERT_EQ(saved, std::vector<std::string>{path});

    FileBytes expected;
    expected.header("<< Watch Track Log File v2.3U");
    const uint8_t invalid[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // A written file carries the marker with both header times as all 0xFF, so a later read flags
    // them invalid and does not shift the start.
    expected.shift(std::string_view("PAT\0", 4), invalid, invalid);
    // The count block holds no points, and its second field holds the three laps; the summary
    // below repeats the count in its own field.
    expected.name_block(144, 128, "1.00", {}).count_block(0, 3);
    SessionSummary summary;
    summary.set_start(11, 2, 7, 8, 25, 50);
    summary.set_lap_count(3);
    LapRecord first;
    first.set_split(1, 2, 3,
                    0x45);  // hours, minutes, seconds decoded from BCD; hundredths kept BCD
    LapRecord second;
    second.set_split(0, 0, 0, 0x99);
    LapRecord third;
    third.set_split(12, 47, 59, 0x23);
    expected.summary(summary).lap(first).lap(second).lap(third);
    auto actual = read_bytes(path);
    EXPECT_EQ(actual, expected.bytes()) << hex_diff(expected.bytes(), actual);
    // Zero means the file carries the lap marker, which read_track_log uses instead of the
    // summary's count.
    EXPECT_EQ(is_lap_marked_file(path), 0);
}

TEST(WriteStopwatchSessions, ThreeHundredLapsSurviveTheEightBitCount) {
    LibraryFixture library;
    // In the layout of the first test, each lap value reads as 0 h 01 min 00 s and hundredths 00.
    std::vector<uint32_t> laps(300, 0x00010000);
    std::vector<std::string> saved;
    ASSERT_EQ(write_stopwatch_sessions({session(1, laps)}, saved), 0);
    auto bytes = read_bytes(saved.at(0));
    // The count block starts after the 48-byte header and the 144-byte name block; its bytes 8 and
    // 9 hold the lap count low byte first, so 300 gives 44 and 1.
    EXPECT_EQ(bytes[48 + 144 + 8], 300 & 0xFF);
    EXPECT_EQ(bytes[48 + 144 + 9], 300 >> 8);
    EXPECT_EQ(bytes[48 + 144 + 16 + 2], 44);  // summary lap_count = 300 mod 256

    TrackLog points;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    ASSERT_EQ(read_track_log(saved[0], &points, &workout, &shift, &name), 0);
    // The reader takes the 16-bit count from the count block over the 8-bit summary field, so all
    // 300 laps come back.
    EXPECT_EQ(workout.lap_count_in_list(), 300u);
    EXPECT_TRUE(shift.marked);
    // The all-0xFF reference time is not valid, so effective_start_time returns the stored start
    // unchanged.
    EXPECT_FALSE(shift.reference_valid);
    EXPECT_EQ(effective_start_time(workout.summary, shift), (StoredDateTime{11, 2, 7, 8, 25, 1}));
}

TEST(WriteStopwatchSessions, SameSecondTwiceListsBothAndKeepsTheLast) {
    LibraryFixture library;
    std::vector<std::string> saved;
    ASSERT_EQ(write_stopwatch_sessions(
                  {session(5, {0x00000010}), session(5, {0x00000020, 0x00000030})}, saved),
              0);
    // Both sessions are listed under one path; the file on disk holds the one written last, here
    // the session with two laps.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], saved[1]);
    TrackLog points;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    ASSERT_EQ(read_track_log(saved[1], &points, &workout, &shift, &name), 0);
    EXPECT_EQ(workout.lap_count_in_list(), 2u);
}

TEST(WriteStopwatchSessions, DownloadingAgainKeepsTheRemarkAndLeavesEqualFilesAlone) {
    LibraryFixture library;
    std::vector<std::string> saved;
    ASSERT_EQ(write_stopwatch_sessions({session(5, {0x00000010})}, saved), 0);
    ASSERT_EQ(change_workout_name(saved[0], "Track intervals"), 0);
    auto renamed = read_bytes(saved[0]);
    // The inode and the bytes are taken after the rename, to be compared after the second
    // download.
    struct stat before {};
    ::stat(saved[0].c_str(), &before);

    // The same session: the file is not touched at all.
    ASSERT_EQ(write_stopwatch_sessions({session(5, {0x00000010})}, saved), 0);
    struct stat after {};
    ::stat(saved[0].c_str(), &after);
    // The same inode, and bytes that still hold the new name, show that the identical session did
    // not replace the file.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(read_bytes(saved[0]), renamed);

    // Different laps in the same second: rewritten, with the user's name kept.
    ASSERT_EQ(write_stopwatch_sessions({session(5, {0x00000010, 0x00000020})}, saved), 0);
    TrackLog points;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    ASSERT_EQ(read_track_log(saved[0], &points, &workout, &shift, &name), 0);
    EXPECT_EQ(name, "Track intervals");
    EXPECT_EQ(workout.lap_count_in_list(), 2u);
}

TEST(WriteStopwatchSessions, ListsOnlyWrittenFilesAndReportsTheFailure) {
    LibraryFixture library;
    // A folder where the second session's file would go: it cannot be written.
    std::filesystem::create_directories(library.workout_folder() + "/2011/02/20110207082502.tkl");
    std::vector<std::string> saved;
    // Writing goes on after the failure, so the third session is still saved, and the call returns
    // kWriteFailed.
    EXPECT_EQ(write_stopwatch_sessions({session(1, {}), session(2, {}), session(3, {})}, saved),
              kWriteFailed);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_NE(saved[0].find("20110207082501.tkl"), std::string::npos);
    EXPECT_NE(saved[1].find("20110207082503.tkl"), std::string::npos);
    for (const auto& path : saved)
        EXPECT_TRUE(file_exists(path));
}

TEST(WriteStopwatchSessions, StopsWhenTheFoldersAreMissing) {
    LibraryFixture library;
    std::vector<std::string> saved{"stale"};
    // An empty session list returns 0 and clears what the vector held before.
    EXPECT_EQ(write_stopwatch_sessions({}, saved), 0);
    EXPECT_TRUE(saved.empty());

    // A plain file named 2011 stands where the year folder goes, and the call returns
    // kWriteNoSubfolder.
    write_bytes(library.workout_folder() + "/2011", {1});
    EXPECT_EQ(write_stopwatch_sessions({session(1, {})}, saved), kWriteNoSubfolder);
    // With the activity switched to "Nowhere", the call returns kWriteNoFolder. After both
    // failures saved is empty.
    library_state().set_current_activity("Nowhere");
    EXPECT_EQ(write_stopwatch_sessions({session(1, {})}, saved), kWriteNoFolder);
    EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace kestrun
