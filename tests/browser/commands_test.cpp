// The context menu of the tree, delete and move, and the activity buttons.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "browser_fixture.h"
#include "workout/calendar_marks.h"

namespace kestrun::testing {
namespace {

namespace fs = std::filesystem;

// The entries a workout file's menu must list, compared in order with the "-" entries included, so
// any change in order or grouping fails the test.
const std::vector<std::string> kFileMenu = {"Export", "-", "Move to activity", "-",
                                            "Delete workout file"};

class CommandsTest : public BrowserTest {
protected:
    std::vector<std::string> box_entries() const {
        std::vector<std::string> out;
        for (int i = 0; i < page_->activity_box()->count(); ++i)
            out.push_back(page_->activity_box()->itemText(i).toStdString());
        return out;
    }
    // Qt emits activated only on a user's choice, not on setCurrentIndex, so the helper emits it
    // itself to run the page's reaction; a missing name makes ASSERT_GE return from this helper
    // only, not from the test.
    void choose_activity(const std::string& name) {
        int index = page_->activity_box()->findText(QString::fromStdString(name));
        ASSERT_GE(index, 0) << name;
        page_->activity_box()->setCurrentIndex(index);
        emit page_->activity_box()->activated(index);
    }
};

// Labels read year/month/day_hour:minute:second from the file name, so 20110101000000.lbk shows as
// 2011/01/01_00:00:00; year and month folders offer only delete, the GPS and session workouts the
// full file menu, and the .lbk file no menu at all.
TEST_F(CommandsTest, MenusOfFoldersAndFiles) {
    gps_workout(7, "Morning");
    session_file(4, "Track");
    put_file("2011/01/20110101000000.lbk");
    page();
    struct Case {
        const char* item;
        std::vector<std::string> entries;  // empty: no menu
    } cases[] = {
        {"2011", {"Delete workout file"}},  {"02", {"Delete workout file"}},
        {"2011/02/07_08:25:50", kFileMenu}, {"2011/03/04_18:00:00", kFileMenu},
        {"2011/01/01_00:00:00", {}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an item that opens no menu leaves the list empty instead of
        // still holding the previous case's entries.
        menu_entries.clear();
        right_click(c.item);
        EXPECT_EQ(menu_entries, c.entries) << c.item;
    }
}

// Selecting the seventh and right-clicking the eighth keeps the two apart: the remark reading
// "Eighth" shows the clicked workout was loaded before the menu ran, and the suggested name shows
// export used it rather than the earlier selection.
TEST_F(CommandsTest, RightClickLoadsTheWorkoutBeforeTheMenuAndExportActsOnIt) {
    gps_workout(7, "Seventh");
    gps_workout(8, "Eighth");
    page();
    select("2011/02/07_08:25:50");
    menu_answer = kMenuExport;
    prompter.answer_save(dir_.file("out.csv"));
    right_click("2011/02/08_08:25:50");
    EXPECT_EQ(page_->remark()->text().toStdString(), "Eighth");
    ASSERT_EQ(prompter.records().size(), 1u);
    EXPECT_EQ(prompter.records()[0].file.file_name, "20110208082550");
    EXPECT_TRUE(file_exists(dir_.file("out.csv")));
    EXPECT_EQ(status[0], "File saved");
}

// February is shown first so its days carry marks; the first attempt answers Cancel and must trash
// nothing, the second answers Ok.
TEST_F(CommandsTest, DeletingAFileAsksThenTrashesItAndDropsItsDay) {
    std::string seventh = gps_workout(7, "Seventh");
    gps_workout(8, "Eighth");
    page();
    page_->calendar()->setCurrentPage(2011, 2);
    menu_answer = kMenuDeleteWorkoutFile;

    prompter.answer_message(kPromptCancel);
    right_click("2011/02/07_08:25:50");
    EXPECT_TRUE(trash.trashed.empty());
    ASSERT_EQ(message_texts(), std::vector<std::string>{"Are your sure to delete it ?"});
    EXPECT_EQ(prompter.messages()[0].buttons, unsigned{kPromptOk | kPromptCancel});

    prompter.answer_message(kPromptOk);
    right_click("2011/02/07_08:25:50");
    EXPECT_EQ(trash.trashed, std::vector<std::string>{seventh});
    EXPECT_EQ(item("2011/02/07_08:25:50"), nullptr);
    EXPECT_NE(item("2011/02/08_08:25:50"), nullptr);
    // Only the deleted file's day loses its bold mark; the eighth still has a workout and stays
    // bold.
    EXPECT_NE(page_->calendar()->dateTextFormat(QDate(2011, 2, 7)).fontWeight(), QFont::Bold);
    EXPECT_EQ(page_->calendar()->dateTextFormat(QDate(2011, 2, 8)).fontWeight(), QFont::Bold);
    // The item the tree selects in its place loads as usual.
    timers.advance(std::chrono::milliseconds(20));
    EXPECT_EQ(page_->remark()->text().toStdString(), "Eighth");
}

// A year folder may hold a file beside its month folders with the name of a file in one of them.
TEST_F(CommandsTest, DeletingOneOfTwoFilesOfTheSameNameKeepsTheOthersItem) {
    // Both orders are tried, the month copy deleted with the year copy kept and the reverse, since
    // the two items share one label.
    struct Case {
        const char* deleted;  // path below the workout folder
        const char* kept;
    } cases[] = {
        {"2011/02/20110207082550.tkl", "2011/20110207082550.tkl"},
        {"2011/20110207082550.tkl", "2011/02/20110207082550.tkl"},
    };
    const std::string folder = library_state().workout_folder() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        // gps_workout writes the month file; the copy gives the year folder a file of the same
        // name, and overwrite_existing keeps the copy from failing if one is left from an earlier
        // case.
        const std::string month_file = gps_workout(7, "Seventh");
        fs::copy_file(month_file, folder + "2011/20110207082550.tkl",
                      fs::copy_options::overwrite_existing);
        page();
        trash.trashed.clear();
        // The item of the file to delete: the one whose path is that file.
        QTreeWidgetItem* target = nullptr;
        // Both items carry the label 2011/02/07_08:25:50, so the label alone can't pick one;
        // item_path resolves each to its file path and the one equal to the path to delete is
        // kept.
        for (QTreeWidgetItem* it : page_->tree()->findItems(
                 QStringLiteral("2011/02/07_08:25:50"), Qt::MatchExactly | Qt::MatchRecursive)) {
            std::string path;
            bool is_file = false;
            if (page_->item_path(it, path, is_file) && path == folder + c.deleted)
                target = it;
        }
        ASSERT_NE(target, nullptr);
        // Scrolling first puts the target in the viewport, so the centre of its visual rectangle
        // is a point on it; making it current and advancing the fake timers lets its workout load,
        // as a click would, before the menu is requested at that point.
        page_->tree()->scrollToItem(target);
        page_->tree()->setCurrentItem(target);
        timers.advance(std::chrono::milliseconds(20));
        menu_answer = kMenuDeleteWorkoutFile;
        prompter.answer_message(kPromptOk);
        emit page_->tree()->customContextMenuRequested(
            page_->tree()->visualItemRect(target).center());
        EXPECT_EQ(trash.trashed, std::vector<std::string>{folder + c.deleted});

        // The other file keeps its item, and its item still leads to it.
        QTreeWidgetItem* kept = item("2011/02/07_08:25:50");
        ASSERT_NE(kept, nullptr);
        std::string path;
        bool is_file = false;
        ASSERT_TRUE(page_->item_path(kept, path, is_file));
        EXPECT_EQ(path, folder + c.kept);
        // The index entry for the name must now lead to the surviving item, and selecting by name
        // must land on it, so no lookup still reaches the removed item.
        LibraryNode* by_name = find_file_by_name(library_index(), "20110207082550.tkl");
        ASSERT_NE(by_name, nullptr);
        EXPECT_EQ(by_name->tree_item, kept);
        page_->select_file_by_name("20110207082550.tkl");
        EXPECT_EQ(page_->tree()->currentItem(), kept);
        // Removes the kept file so the next case starts with only the files it writes itself.
        fs::remove(folder + c.kept);
    }
}

// With the trash refusing, Ok on the question leaves the file, its item and its index node in
// place; the second message, a warning, names the path.
TEST_F(CommandsTest, AFileTheTrashRefusesStaysWithItsItemAndTheUserIsTold) {
    const std::string seventh = gps_workout(7, "Seventh");
    page();
    trash.refuse = true;
    menu_answer = kMenuDeleteWorkoutFile;
    prompter.answer_message(kPromptOk);
    right_click("2011/02/07_08:25:50");
    EXPECT_TRUE(file_exists(seventh));
    EXPECT_NE(item("2011/02/07_08:25:50"), nullptr);
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages()[1].text,
              "'" + seventh + "' could not be moved to the trash; it is still there");
    EXPECT_EQ(prompter.messages()[1].icon, PromptIcon::Warning);
    ASSERT_NE(find_node_by_item(library_index(), item("2011/02/07_08:25:50")), nullptr);

    // A folder the trash refuses stays too.
    prompter.answer_message(kPromptOk);
    // A refused folder adds its own question and warning, taking the messages from two to four.
    right_click("02");
    EXPECT_NE(item("02"), nullptr);
    EXPECT_EQ(prompter.messages().size(), 4u);
}

// Trashing the whole 2011/02 folder rebuilds the tree, which then holds only March's session
// workout; tree_texts indents two spaces per level.
TEST_F(CommandsTest, DeletingAMonthFolderTrashesItAndRebuildsTheTree) {
    gps_workout(7, "Seventh");
    session_file(4, "Track");
    page();
    menu_answer = kMenuDeleteWorkoutFile;
    prompter.answer_message(kPromptOk);
    right_click("02");
    EXPECT_EQ(trash.trashed,
              std::vector<std::string>{library_state().workout_folder() + "/2011/02"});
    EXPECT_EQ(tree_texts(), (std::vector<std::string>{"2011", "  03", "    2011/03/04_18:00:00"}));
}

// Only the default activity exists, so no choice dialog opens; the user is told to add one and the
// file stays where it was.
TEST_F(CommandsTest, MoveToActivityWithoutAnotherActivitySaysSo) {
    const std::string seventh = gps_workout(7, "Seventh");
    page();
    menu_answer = kMenuMoveToActivity;
    right_click("2011/02/07_08:25:50");
    EXPECT_TRUE(dialogs.records().empty());
    EXPECT_EQ(message_texts(), std::vector<std::string>{"There is no other activity to move the "
                                                        "workout to. Add one with the \"+\" "
                                                        "button first."});
    EXPECT_TRUE(file_exists(seventh));
}

// A folder named Running.act makes an activity named Running; pick(-1) answers the dialog with
// Cancel and the file stays, then pick(0) takes the first choice and the file moves under that
// folder with its year/month path kept.
TEST_F(CommandsTest, MovingAWorkoutToAnActivity) {
    std::string seventh = gps_workout(7, "Seventh");
    fs::create_directories(user_folder() + "/Running.act");
    page();
    menu_answer = kMenuMoveToActivity;

    dialogs.pick(-1);  // Cancel
    right_click("2011/02/07_08:25:50");
    EXPECT_TRUE(file_exists(seventh));

    dialogs.pick(0);
    right_click("2011/02/07_08:25:50");
    ASSERT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.records()[1].title, "Move");
    EXPECT_EQ(dialogs.records()[1].choices, std::vector<std::string>{"Running"});
    const std::string moved = user_folder() + "/Running.act/2011/02/20110207082550.tkl";
    EXPECT_TRUE(file_exists(moved));
    EXPECT_FALSE(file_exists(seventh));
    EXPECT_EQ(message_texts(), std::vector<std::string>{"The process is completed !"});
    EXPECT_EQ(item("2011/02/07_08:25:50"), nullptr);

    // A second workout of that name cannot go where the first one is; both stay.
    std::string again = gps_workout(7, "Again");
    // The page is rebuilt so the tree lists the new file, and the prompter cleared so only this
    // move's message is checked.
    page();
    prompter.clear();
    dialogs.pick(0);
    right_click("2011/02/07_08:25:50");
    EXPECT_EQ(message_texts(), std::vector<std::string>{"Error in moving file !"});
    EXPECT_TRUE(file_exists(again));
    EXPECT_TRUE(file_exists(moved));
}

// Five names are queued for one dialog, which stays open after each refusal and reads the next:
// the empty name is refused without a message, "default" matches Default, "Run/Walk" holds a
// slash, "Running" already exists, and "Cycling" is taken.
TEST_F(CommandsTest, AddingActivitiesRefusesBadNamesAndKeepsTheDialogOpen) {
    fs::create_directories(user_folder() + "/Running.act");
    page();
    for (const char* typed : {"", "default", "Run/Walk", "Running", "Cycling"})
        dialogs.type_name(typed);
    page_->findChild<QPushButton*>("addActivity")->click();
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].title, "Add Activity");
    EXPECT_EQ(
        message_texts(),
        (std::vector<std::string>{
            "Activity exist !",
            "Please do not enter the following characters\r\n\\ , / , : , * , ? , < , > , | , \"",
            "Activity exist !"}));
    // Cycling is appended after the existing entries and made a folder, while the box stays on
    // Default.
    EXPECT_EQ(box_entries(), (std::vector<std::string>{"Default", "Running", "Cycling"}));
    EXPECT_EQ(page_->activity_box()->currentIndex(), 0) << "a new activity is not selected";
    EXPECT_TRUE(fs::is_directory(user_folder() + "/Cycling.act"));
}

// The rename dialog starts from the current name, a refused name is followed by the next queued
// one, and the renamed activity becomes current both in the box and in the library state.
TEST_F(CommandsTest, RenamingAndDeletingActivities) {
    fs::create_directories(user_folder() + "/Running.act");
    fs::create_directories(user_folder() + "/Cycling.act");
    page();
    // "Default" cannot be renamed or deleted.
    page_->findChild<QPushButton*>("renameActivity")->click();
    page_->findChild<QPushButton*>("deleteActivity")->click();
    EXPECT_TRUE(dialogs.records().empty());
    EXPECT_TRUE(prompter.records().empty());

    choose_activity("Running");
    dialogs.type_name("Cycling");
    dialogs.type_name("Trail");
    page_->findChild<QPushButton*>("renameActivity")->click();
    EXPECT_EQ(dialogs.records().back().initial, "Running");
    EXPECT_EQ(message_texts(), std::vector<std::string>{"Activity exist !"});
    EXPECT_EQ(box_entries(), (std::vector<std::string>{"Default", "Cycling", "Trail"}));
    EXPECT_EQ(page_->activity_box()->currentText().toStdString(), "Trail");
    EXPECT_EQ(library_state().paths().current_activity, "Trail");
    EXPECT_TRUE(fs::is_directory(user_folder() + "/Trail.act"));

    prompter.clear();
    // The first delete is answered No and trashes nothing; the second, answered Yes, trashes the
    // activity's .act folder and falls back to Default, which leaves current_activity empty.
    prompter.answer_message(kPromptNo);
    page_->findChild<QPushButton*>("deleteActivity")->click();
    EXPECT_TRUE(trash.trashed.empty());
    prompter.answer_message(kPromptYes);
    page_->findChild<QPushButton*>("deleteActivity")->click();
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages()[1].text,
              "\"Trail\" activity\r\nAre you sure you want to delete ALL DATA ?");
    EXPECT_EQ(trash.trashed, std::vector<std::string>{user_folder() + "/Trail.act"});
    EXPECT_EQ(box_entries(), (std::vector<std::string>{"Default", "Cycling"}));
    EXPECT_EQ(page_->activity_box()->currentIndex(), 0);
    EXPECT_EQ(library_state().paths().current_activity, "");
}

// gps_workout writes into the workout folder of the current activity, so after switching to
// Running the ninth lands there and shows only after refresh_library; switching back to Default
// shows the seventh alone.
TEST_F(CommandsTest, ChangingTheActivityShowsItsWorkouts) {
    gps_workout(7, "Default one");
    fs::create_directories(user_folder() + "/Running.act");
    page();
    choose_activity("Running");
    EXPECT_TRUE(tree_texts().empty());
    gps_workout(9, "Running one");
    page_->refresh_library();
    EXPECT_EQ(tree_texts(), (std::vector<std::string>{"2011", "  02", "    2011/02/09_08:25:50"}));
    choose_activity("Default");
    EXPECT_EQ(tree_texts(), (std::vector<std::string>{"2011", "  02", "    2011/02/07_08:25:50"}));
}

}  // namespace
}  // namespace kestrun::testing
