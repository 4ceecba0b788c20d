/*
 * Covers the workout index and activity management built on the shared library_state. SetUp points
 * the state at a temporary data folder with user name "user", creates the user folder with its
 * PathLib and ActivityLib folders and scans once, so every test begins with a fresh index;
 * TearDown clears the paths. Activities are folders named <name>.act inside the user folder, each
 * holding its own year/month tree, and an empty current activity stands for Default. Deletions go
 * through a FakeTrash that records each path handed to it and can be told to refuse.
 */
#include "workout/library.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "workout/activities.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        LibraryPaths paths;
        paths.data_path = dir_.path();
        paths.user_name = "user";
        library_state().set_paths(paths);
        fs::create_directories(user());
        fs::create_directories(user() + "/PathLib");
        fs::create_directories(user() + "/ActivityLib");
        // Tests touch files and then call scan_library again, since library_index reflects the
        // disk as of the last scan.
        scan_library();
    }
    void TearDown() override { library_state().set_paths(LibraryPaths{}); }

    std::string user() const { return dir_.path() + "/user"; }
    // Makes any missing parent folders, then writes three bytes that later checks read back to
    // tell an old file from a new one.
    void touch(const std::string& relative) {
        fs::create_directories(fs::path(user() + "/" + relative).parent_path());
        kestrun::testing::write_bytes(user() + "/" + relative, {1, 2, 3});
    }
    static std::vector<std::string> names(const std::vector<LibraryNode>& nodes) {
        std::vector<std::string> out;
        for (const LibraryNode& n : nodes)
            out.push_back(n.name);
        return out;
    }

    kestrun::testing::TempDir dir_;
};

TEST_F(LibraryTest, ScanSortsDescendingAndSkipsWhatIsNotAWorkout) {
    touch("2010/12/20101231080000.tkl");
    touch("2011/02/20110207082550.tkl");
    touch("2011/02/20110209070000.SS");
    touch("2011/02/notes.txt");
    touch("2011/02/deeper/20110210000000.tkl");  // below a month: not listed
    touch("2011/20110301000000.lbk");            // a file directly in a year
    touch("Notes/readme.chr");
    touch("20110101000000.tkl");  // directly in the user folder: not listed
    touch("Running.act/2012/01/20120101000000.tkl");
    fs::create_directories(user() + "/Cycling.act");
    fs::create_directories(user() + "/pathlib");  // skipped in any case

    scan_library();
    const LibraryIndex& index = library_index();
    // Activity names lose their .act suffix and sort ascending, unlike the years.
    EXPECT_EQ(index.activity_names, (std::vector<std::string>{"Cycling", "Running"}));
    // Letters sort after digits, so in descending order Notes comes first.
    ASSERT_EQ(names(index.years), (std::vector<std::string>{"Notes", "2011", "2010"}));
    const LibraryNode& y2011 = index.years[1];
    // Inside a year, loose files and month folders sort together by name, descending, so the
    // 14-digit file name ranks above "02".
    EXPECT_EQ(names(y2011.children), (std::vector<std::string>{"20110301000000.lbk", "02"}));
    EXPECT_EQ(y2011.children[0].file_type, kFileTypeLbk);
    const LibraryNode& feb = y2011.children[1];
    EXPECT_TRUE(feb.is_folder);
    EXPECT_EQ(names(feb.children),
              (std::vector<std::string>{"20110209070000.SS", "20110207082550.tkl"}));
    // The upper-case .SS name still gets the .ss type, so the extension is matched without regard
    // to case.
    EXPECT_EQ(feb.children[0].file_type, kFileTypeSs);
    EXPECT_EQ(feb.children[1].file_type, kFileTypeTkl);
    // node_path rebuilds a node's full path from its place in the index, with the given user
    // folder as root.
    EXPECT_EQ(node_path(index, feb.children[1], user()), user() + "/2011/02/20110207082550.tkl");
}

TEST_F(LibraryTest, ActivityScanAndAMissingCurrentActivity) {
    touch("Running.act/2012/01/20120101000000.tkl");
    // With Running current, the scan lists only the years inside Running.act.
    library_state().set_current_activity("Running");
    scan_library();
    ASSERT_EQ(names(library_index().years), (std::vector<std::string>{"2012"}));

    // A current activity whose folder does not exist is reset to empty by the scan.
    library_state().set_current_activity("Gone");
    scan_library();
    EXPECT_EQ(library_state().paths().current_activity, "");
}

TEST_F(LibraryTest, ActivityNamesAreChecked) {
    // Each of the nine reserved path characters is refused on its own, while spaces, '&' and '.'
    // are accepted.
    for (const char* bad : {"Run/Walk", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"}) {
        EXPECT_FALSE(is_valid_activity_name(bad)) << bad;
    }
    EXPECT_TRUE(is_valid_activity_name("Run & Walk 5.5k"));

    scan_library();
    // An empty name is ignored, and "default" in lower case is still refused as an existing
    // activity.
    EXPECT_EQ(add_activity("").outcome, LibraryOutcome::kNothing);
    LibraryResult dflt = add_activity("default");
    EXPECT_EQ(dflt.outcome, LibraryOutcome::kRefused);
    EXPECT_EQ(dflt.message.text, "Activity exist !");
    LibraryResult slash = add_activity("Run/Walk");
    // This message has one CRLF before the character list, while rename_activity's has two.
    EXPECT_EQ(
        slash.message.text,
        "Please do not enter the following characters\r\n\\ , / , : , * , ? , < , > , | , \"");

    EXPECT_EQ(add_activity("Running").outcome, LibraryOutcome::kDone);
    EXPECT_TRUE(fs::is_directory(user() + "/Running.act"));
    EXPECT_EQ(library_index().activity_names, (std::vector<std::string>{"Running"}));
    EXPECT_EQ(add_activity("Running").message.text, "Activity exist !");
    kestrun::testing::write_bytes(user() + "/File.act", {0});  // a file of that name counts too
    EXPECT_EQ(add_activity("File").outcome, LibraryOutcome::kRefused);
}

TEST_F(LibraryTest, RenameAndDeleteActivities) {
    ASSERT_EQ(add_activity("Running").outcome, LibraryOutcome::kDone);
    ASSERT_EQ(add_activity("Cycling").outcome, LibraryOutcome::kDone);

    EXPECT_EQ(rename_activity("Running", "Cycling").message.text, "Activity exist !");
    EXPECT_EQ(
        rename_activity("Running", "Run|Walk").message.text,
        "Please do not enter the following characters\r\n\r\n\\ , / , : , * , ? , < , > , | , \"");
    EXPECT_EQ(rename_activity("Running", "").outcome, LibraryOutcome::kNothing);

    EXPECT_EQ(rename_activity("Running", "Jogging").outcome, LibraryOutcome::kDone);
    EXPECT_TRUE(fs::is_directory(user() + "/Jogging.act"));
    EXPECT_FALSE(fs::exists(user() + "/Running.act"));
    EXPECT_EQ(library_state().paths().current_activity, "Jogging");
    // The renamed entry keeps its place in the list instead of being sorted again.
    EXPECT_EQ(library_index().activity_names, (std::vector<std::string>{"Jogging", "Cycling"}));
    // current_activity_entry counts Default as entry 0, so the current Jogging is entry 1.
    EXPECT_EQ(current_activity_entry(), 1u);

    EXPECT_EQ(delete_activity_question("Jogging"),
              "\"Jogging\" activity\r\nAre you sure you want to delete ALL DATA ?");
    FakeTrash trash;
    // The whole .act folder goes to the trash as one path, and the current activity, which was the
    // deleted one, falls back to empty.
    delete_activity("Jogging", trash);
    EXPECT_EQ(trash.trashed, (std::vector<std::string>{user() + "/Jogging.act"}));
    EXPECT_EQ(library_state().paths().current_activity, "");  // back to "Default"
    EXPECT_EQ(activity_box_entries(), (std::vector<std::string>{"Default", "Cycling"}));
}

TEST_F(LibraryTest, MoveWorkoutBetweenActivities) {
    touch("2011/02/20110207082550.tkl");
    ASSERT_EQ(add_activity("Running").outcome, LibraryOutcome::kDone);
    scan_library();
    // From the default view the only destinations are the other activities.
    EXPECT_EQ(move_destinations(), (std::vector<std::string>{"Running"}));

    LibraryResult moved = move_workout(user() + "/2011/02/20110207082550.tkl", "Running");
    EXPECT_EQ(moved.outcome, LibraryOutcome::kDone);
    EXPECT_EQ(moved.message.text, "The process is completed !");
    EXPECT_FALSE(moved.message.exclamation_icon);
    EXPECT_TRUE(fs::exists(user() + "/Running.act/2011/02/20110207082550.tkl"));
    EXPECT_FALSE(fs::exists(user() + "/2011/02/20110207082550.tkl"));

    // A file of that name already there: both files stay.
    touch("2011/02/20110207082550.tkl");
    LibraryResult clash = move_workout(user() + "/2011/02/20110207082550.tkl", "Running");
    // A clash gives kFailed; the three bytes read back show the file already in Running was not
    // overwritten.
    EXPECT_EQ(clash.outcome, LibraryOutcome::kFailed);
    EXPECT_EQ(clash.message.text, "Error in moving file !");
    EXPECT_TRUE(fs::exists(user() + "/2011/02/20110207082550.tkl"));
    EXPECT_EQ(kestrun::testing::read_bytes(user() + "/Running.act/2011/02/20110207082550.tkl"),
              (std::vector<uint8_t>{1, 2, 3}));

    // Back to the default activity, from the activity's view.
    library_state().set_current_activity("Running");
    scan_library();
    // From inside an activity, Default is the destination; the clashing copy is removed first so
    // this move can succeed.
    EXPECT_EQ(move_destinations(), (std::vector<std::string>{"Default"}));
    fs::remove(user() + "/2011/02/20110207082550.tkl");
    EXPECT_EQ(move_workout(user() + "/Running.act/2011/02/20110207082550.tkl", "Default").outcome,
              LibraryOutcome::kDone);
    EXPECT_TRUE(fs::exists(user() + "/2011/02/20110207082550.tkl"));

    // Only names made of a 14-character start time are moved.
    touch("2011/02/run.tkl");
    // run.tkl is not a 14-character start time, so move_workout does nothing and leaves it in
    // place.
    EXPECT_EQ(move_workout(user() + "/2011/02/run.tkl", "Running").outcome,
              LibraryOutcome::kNothing);
    EXPECT_TRUE(fs::exists(user() + "/2011/02/run.tkl"));
}

TEST_F(LibraryTest, DeleteWorkoutEntries) {
    touch("2011/02/20110207082550.tkl");
    touch("2011/03/20110301000000.tkl");
    touch("2010/12/20101231080000.tkl");
    scan_library();
    FakeTrash trash;

    // A refused move changes nothing.
    trash.refuse = true;
    // years[0] is 2011 and its children[1] is month 02, since months sort descending and 03 comes
    // first.
    EXPECT_FALSE(delete_workout_entry(library_index().years[0].children[1].children[0], trash));
    EXPECT_EQ(library_index().years[0].children[1].children.size(), 1u);
    trash.refuse = false;

    EXPECT_TRUE(delete_workout_entry(library_index().years[0].children[1].children[0], trash));
    // A successful delete removes the node from the index as well as the file; the empty month
    // node stays listed.
    EXPECT_TRUE(library_index().years[0].children[1].children.empty());  // 2011/02 is empty now
    EXPECT_FALSE(fs::exists(user() + "/2011/02/20110207082550.tkl"));

    // Deleting a year node hands its whole folder to the trash in one call, which makes the third
    // recorded path.
    EXPECT_TRUE(delete_workout_entry(library_index().years[0], trash));
    EXPECT_EQ(names(library_index().years), (std::vector<std::string>{"2010"}));

    // A node that is not in the index names no file.
    EXPECT_FALSE(delete_workout_entry(LibraryNode{}, trash));
    EXPECT_FALSE(delete_to_recycle_bin("/ab", trash));  // too short to be a library path
    EXPECT_EQ(trash.trashed.size(), 3u);                // the refused try is recorded too
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

TEST_F(LibraryTest, ScanRemovesTemporaryFilesOfKilledWritersAndListsNone) {
    // A forked child that has exited and been waited for gives a process id of a finished process;
    // temporary files carrying it are deleted by the scan, while one carrying this process's id
    // stays on disk, and neither kind is listed in the index.
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".kestrun-" + std::to_string(gone) + "-Zq3xY7ab.tmp";
    const std::string live = ".kestrun-" + std::to_string(::getpid()) + "-Zq3xY7ab.tmp";
    touch("2011/02/20110207082550.tkl");
    touch("2011/02/" + stale);
    touch("2011/02/" + live);
    touch("2011/" + stale);

    scan_library();
    const LibraryIndex& index = library_index();
    ASSERT_EQ(names(index.years), std::vector<std::string>{"2011"});
    EXPECT_EQ(names(index.years[0].children), std::vector<std::string>{"02"});
    EXPECT_EQ(names(index.years[0].children[0].children),
              std::vector<std::string>{"20110207082550.tkl"});
    EXPECT_FALSE(fs::exists(user() + "/2011/02/" + stale));
    EXPECT_FALSE(fs::exists(user() + "/2011/" + stale));
    EXPECT_TRUE(fs::exists(user() + "/2011/02/" + live));
}

}  // namespace
}  // namespace kestrun
