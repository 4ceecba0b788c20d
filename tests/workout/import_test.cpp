/*
 * Exercises import_workout, which copies a workout file from outside the library into a year/month
 * folder of the current library and reports an outcome, a message and the name it chose. Each test
 * starts with source_dir_ as the library; track_log_named writes a track log with the program's
 * own writer there and moves it out to outside_. enter_target_library then switches the shared
 * library_state to target_dir_, so the import lands in a second, empty library. TearDown clears
 * the paths so no test leaves its library current for the next.
 */
#include "workout/import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/library_state.h"
#include "support/temp_dir.h"
#include "workout/track_log_file.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;
using kestrun::testing::read_bytes;
using kestrun::testing::write_bytes;

class ImportTest : public ::testing::Test {
protected:
    // The source library is made current first because write_track_log places its output under
    // library_state's user folder.
    void SetUp() override {
        use_library(source_dir_);
        fs::create_directories(library_state().user_folder());
    }
    void TearDown() override { library_state().set_paths(LibraryPaths{}); }

    void use_library(const kestrun::testing::TempDir& dir) {
        LibraryPaths paths;
        paths.data_path = dir.path();
        library_state().set_paths(paths);
    }

    // Writes a v2.3U track log that started 2011-02-07 08:25:50 and renames it `name`.
    std::string track_log_named(const std::string& name) {
        Workout workout;
        workout.summary.set_start(11, 2, 7, 8, 25, 50);
        workout.summary.set_lap_count(0);
        TrackLog track;
        TrackPoint p;
        p.set_datetime(11, 2, 7, 7, 25, 50);
        track.add(p);
        std::string written;
        EXPECT_EQ(write_track_log(workout, track, "run", 1.0, written), 0);
        std::string from = library_state().user_folder() + "/2011/02/" + written;
        std::string to = outside_.file(name);
        // Moving the file out to outside_ means the import sees a file from outside any library.
        fs::rename(from, to);
        return to;
    }

    void enter_target_library() {
        use_library(target_dir_);
        fs::create_directories(library_state().user_folder());
    }
    std::string target(const std::string& relative) {
        return target_dir_.path() + "/user/" + relative;
    }

    kestrun::testing::TempDir source_dir_;
    kestrun::testing::TempDir target_dir_;
    kestrun::testing::TempDir outside_;
};

TEST_F(ImportTest, TrackLogIsNamedAfterItsStartAndNotImportedTwice) {
    std::string source = track_log_named("run.tkl");
    enter_target_library();
    // With an offset of 0 the name is the summary start 2011-02-07 08:25:50 as fourteen digits,
    // and the file goes into 2011/02.
    ImportResult first = import_workout(source, 0);
    EXPECT_EQ(first.outcome, LibraryOutcome::kDone);
    EXPECT_EQ(first.message.text, "Import file is done");
    EXPECT_EQ(first.file_name, "20110207082550.tkl");
    EXPECT_EQ(read_bytes(target("2011/02/20110207082550.tkl")), read_bytes(source));
    // The import copies: the source file is still there afterwards.
    EXPECT_TRUE(fs::exists(source));

    // The same name already in the target month is refused rather than overwritten, and the
    // message shows the clashing name after two CRLF pairs.
    ImportResult second = import_workout(source, 0);
    EXPECT_EQ(second.outcome, LibraryOutcome::kRefused);
    EXPECT_EQ(second.message.text, "File exist error !\r\n\r\n20110207082550.tkl");
}

TEST_F(ImportTest, MarkedHeaderNamesTheFileAfterTheCorrectedStart) {
    std::string source = track_log_named("shifted.tkl");
    auto bytes = read_bytes(source);
    const uint8_t shift[] = {'P', 'A', 'T', 0, 0, 0, 8, 7, 2, 11,  // reference 2011-02-07 08:00:00
                             30,  10,  9,   7, 2, 11};             // corrected 2011-02-07 09:10:30
    // Offset 32 is where FileBytes::shift writes its marker and the two times.
    std::copy(std::begin(shift), std::end(shift), bytes.begin() + 32);
    write_bytes(source, bytes);
    enter_target_library();
    // The start moves by corrected minus reference, 1:10:30, so 08:25:50 becomes 09:36:20.
    EXPECT_EQ(import_workout(source, 0).file_name, "20110207093620.tkl");
}

// A Track Log v3.0U file (no summary) holding one point, built byte by byte.
std::vector<uint8_t> track_only_file(const TrackPoint& point) {
    // 48 header bytes, a 144-byte name block whose first two 32-bit words are 144 and 128, and a
    // 16-byte count block.
    std::vector<uint8_t> bytes(48 + 144 + 16, 0);
    const std::string header = "<< Watch Track Log File v3.0U";
    std::copy(header.begin(), header.end(), bytes.begin());
    bytes[48] = 144;
    bytes[52] = 128;
    bytes[48 + 144] = 1;  // one point
    bytes.insert(bytes.end(), point.bytes.begin(), point.bytes.end());
    // Seven 0xAA filler bytes after the point, the same as FileBytes::point writes.
    bytes.insert(bytes.end(), 7, 0xAA);
    return bytes;
}

TEST_F(ImportTest, TrackWithoutSummaryIsNamedAfterItsFirstPointLocalTime) {
    TrackPoint p;
    p.set_datetime(10, 12, 31, 23, 30, 0);
    const std::string source = outside_.file("track.tkl");
    write_bytes(source, track_only_file(p));
    enter_target_library();
    // With no summary the name comes from the first point plus the 3600-second offset: 2010-12-31
    // 23:30:00 becomes 2011-01-01 00:30:00, so both the year and the month folder change.
    ImportResult result = import_workout(source, 3600);
    EXPECT_EQ(result.file_name, "20110101003000.tkl");
    EXPECT_TRUE(fs::exists(target("2011/01/20110101003000.tkl")));

    // A first point without a valid date names the file after its stored fields.
    TrackPoint odd;
    // Even with the 3600 offset the hour stays 07, because 30 February cannot be converted.
    odd.set_datetime(12, 2, 30, 7, 0, 0);
    write_bytes(source, track_only_file(odd));
    EXPECT_EQ(import_workout(source, 3600).file_name, "20120230070000.tkl");
}

TEST_F(ImportTest, NamesAndUnreadableFiles) {
    enter_target_library();
    write_bytes(outside_.file("x.ss"), {1});
    EXPECT_EQ(import_workout(outside_.file("x.ss"), 0).message.text, "Invalid filename error !");

    write_bytes(outside_.file("20110207082550.ss"), {1, 2});
    // The contents of an .ss file are not checked: two arbitrary bytes import, since the folders
    // come from the name alone.
    ImportResult ss = import_workout(outside_.file("20110207082550.ss"), 0);
    EXPECT_EQ(ss.outcome, LibraryOutcome::kDone);
    EXPECT_TRUE(fs::exists(target("2011/02/20110207082550.ss")));

    // Seventeen characters are not enough: the date part must be digits, taken by characters
    // (a multi-byte letter or a line feed never reaches a folder name).
    for (const char* bad : {"201\xC3\xBC"
                            "0207082550.ss",
                            "2011\n207082550.ss", "2011-207082550.ss", "2011020708255x.ss"}) {
        write_bytes(outside_.file(bad), {1, 2});
        ImportResult refused = import_workout(outside_.file(bad), 0);
        EXPECT_EQ(refused.message.text, "Invalid filename error !") << bad;
    }
    // Walks the whole target tree to show that none of the refused names produced a file or folder
    // holding those characters.
    for (const auto& entry : fs::recursive_directory_iterator(target(""))) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find_first_of("\n-\xC3"), std::string::npos) << name;
    }

    // A track log that cannot be read ends the import silently.
    ImportResult missing = import_workout(outside_.file("nothing.tkl"), 0);
    EXPECT_EQ(missing.outcome, LibraryOutcome::kNothing);
    EXPECT_TRUE(missing.message.empty());

    // Other kinds keep their own name, which must hold a year and a month.
    write_bytes(outside_.file("a.lbk"), {1});
    // a.lbk holds no year or month, so there is nowhere to put it and it is refused.
    EXPECT_EQ(import_workout(outside_.file("a.lbk"), 0).outcome, LibraryOutcome::kRefused);
}

TEST_F(ImportTest, AYearOrMonthFolderThatCannotBeMadeIsNamed) {
    enter_target_library();
    write_bytes(outside_.file("20110207082550.ss"), {1, 2});
    for (const char* blocked : {"2011", "2011/02"}) {
        SCOPED_TRACE(blocked);
        // Each round starts with no 2011 folder; in the month case the year folder is made again
        // so only the month is blocked.
        fs::remove_all(target("2011"));
        if (std::string(blocked) != "2011")
            fs::create_directories(target("2011"));
        write_bytes(target(blocked), {0});  // a file where the folder belongs
        ImportResult result = import_workout(outside_.file("20110207082550.ss"), 0);
        EXPECT_EQ(result.outcome, LibraryOutcome::kFailed);
        // The outcome is kFailed rather than kRefused, and the message names the exact path that
        // could not be made.
        EXPECT_EQ(result.message.text, "The folder '" + target(blocked) +
                                           "' could not be created; nothing was imported");
        EXPECT_TRUE(result.message.exclamation_icon);
    }
}

}  // namespace
}  // namespace kestrun
