/*
 * Tests for how the main window starts and ends. On a first start with no user folder, the data
 * path dialog appears: OK creates the user folder and writes complete settings, while closing the
 * dialog ends the start. Later starts skip the dialog. Each test builds a MainWindow from options
 * that route boxes and folder choices to a ScriptedPrompter, with quit_on_exit turned off. Each
 * test registers its handler for the next modal dialog before calling initialise, because the
 * dialog opens inside that call. Further tests check that the close box, File > Exit, a hidden
 * start and a session end each run the exit sequence once, saving settings and deleting temporary
 * KML files.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/core/window_rules.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "export/kml_temp_files.h"
#include "settings/data_path.h"
#include "settings/language.h"
#include "settings/settings_start.h"
#include "settings/ui/data_path_dialog.h"
#include "ui/prompter.h"

namespace kestrun::testing {
namespace {

namespace fs = std::filesystem;

class StartTest : public AppTest {
protected:
    // Every test starts its window through these options, so message boxes and folder answers go
    // through the fixture's scripted prompter and are recorded instead of shown.
    MainWindowOptions options(const std::string& command_line = "") {
        MainWindowOptions o;
        o.command_line = command_line;
        o.prompter = &prompter_;
        o.quit_on_exit = false;
        return o;
    }
    ScriptedPrompter prompter_;
};

TEST_F(StartTest, FirstStartShowsDataPathDialogAndOkCreatesUserFolderAndCompleteSettings) {
    MainWindow window(options());
    QString shown_path;
    // The handler must be set before initialise, since the dialog opens inside that call; it
    // captures the path the dialog shows so it can be compared with the fixture's data path.
    on_next_dialog([&](QDialog* dialog) {
        auto* data_path_dialog = qobject_cast<DataPathDialog*>(dialog);
        ASSERT_NE(data_path_dialog, nullptr);
        shown_path = data_path_dialog->path_field()->text();
        data_path_dialog->ok_button()->click();
    });
    ASSERT_TRUE(window.initialise());
    EXPECT_EQ(shown_path.toStdString(), data_path());
    // OK on a fresh folder creates the user's folder with its ActivityLib subfolder under the data
    // path.
    EXPECT_TRUE(fs::is_directory(data_path() + "/user/ActivityLib"));
    EXPECT_EQ(window.settings().current_user, "user");
    // Every key a save writes is there from the first start on.
    EXPECT_EQ(global_key("AutoClear"), "Y");
    EXPECT_EQ(global_key("LastCOM"), "-1");
    EXPECT_EQ(global_key("Current_User"), "user");
    EXPECT_EQ(user_key("GraphType"), "1,3,0");
}

TEST_F(StartTest, DataPathDialogClosedWithoutOkEndsTheStartButKeepsAChosenFolder) {
    // The chosen folder exists but holds no user folder, and Browse takes it from the prompter's
    // scripted folder answer.
    const std::string chosen = dir_.file("elsewhere");
    fs::create_directories(chosen);
    prompter_.answer_folder(chosen);
    MainWindow window(options());
    on_next_dialog([chosen](QDialog* dialog) {
        auto* data_path_dialog = qobject_cast<DataPathDialog*>(dialog);
        ASSERT_NE(data_path_dialog, nullptr);
        data_path_dialog->browse_button()->click();
        EXPECT_EQ(data_path_dialog->path_field()->text().toStdString(), chosen);
        // Escape rejects the dialog without OK, so initialise reports failure.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(window.initialise());
    // Neither the default data path nor the chosen one gets a user folder, because only OK creates
    // it.
    EXPECT_FALSE(fs::exists(data_path() + "/user"));
    EXPECT_FALSE(fs::exists(chosen + "/user"));
    // "..." wrote the new path at once; the next start uses it.
    EXPECT_EQ(global_key("DataPath"), chosen);
}

TEST_F(StartTest, OkWhereTheUserFolderCannotBeMadeSaysSoAndKeepsTheDialog) {
    const std::string blocked = dir_.file("blocked");
    // A plain file at the chosen path makes it impossible to create the user folder below it.
    std::ofstream(blocked) << "a file, not a folder";
    prompter_.answer_folder(blocked);
    MainWindow window(options());
    bool still_open = false;
    on_next_dialog([&](QDialog* dialog) {
        auto* data_path_dialog = qobject_cast<DataPathDialog*>(dialog);
        ASSERT_NE(data_path_dialog, nullptr);
        data_path_dialog->browse_button()->click();
        data_path_dialog->ok_button()->click();
        // This is sampled right after OK and before Escape closes the dialog: it must still be
        // showing and unconfirmed.
        still_open = dialog->isVisible() && !data_path_dialog->confirmed();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(window.initialise());
    EXPECT_TRUE(still_open);
    // Exactly one warning is shown, naming the folder that failed, which is the chosen path plus
    // /user.
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "The user folder '" + blocked +
                                                "/user' could not be created. Please choose "
                                                "another data path.");
    EXPECT_EQ(prompter_.messages()[0].icon, PromptIcon::Warning);
}

TEST_F(StartTest, EnterInTheDataPathDialogNeitherConfirmsNorCloses) {
    AppSettings settings;
    settings.data_path = data_path();
    DataPathDialog dialog(settings, prompter_, true);
    ASSERT_TRUE(dialog.begin());
    dialog.show();
    // Return does not work as a default button in this dialog; only a click on OK confirms it.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.confirmed());
    dialog.ok_button()->click();
    EXPECT_TRUE(dialog.confirmed());
}

TEST_F(StartTest, LaterStartsSkipTheDataPathDialog) {
    // An existing user folder is what makes this a later start.
    make_user_folder();
    MainWindow window(options());
    bool dialog_seen = false;
    on_next_dialog([&](QDialog* dialog) {
        dialog_seen = true;
        // If a dialog did appear, rejecting it keeps initialise from waiting on it.
        dialog->reject();
    });
    EXPECT_TRUE(window.initialise());
    // A zero wait lets queued events run, so a dialog posted after initialise would still be
    // caught.
    QTest::qWait(0);
    EXPECT_FALSE(dialog_seen);
}

TEST_F(StartTest, HiddenStartOnAFreshFolderAsksForTheDataPathThenSavesAndEnds) {
    // /STARTUP on the command line makes the window start hidden.
    MainWindow window(options("/STARTUP"));
    on_next_dialog(
        [](QDialog* dialog) { qobject_cast<DataPathDialog*>(dialog)->ok_button()->click(); });
    ASSERT_TRUE(window.initialise());
    EXPECT_TRUE(window.started_hidden());
    EXPECT_FALSE(window.isVisible());
    // The exit comes after initialise returns, so the check polls until exited() is true; a saved
    // Position then shows the settings were written on the way out.
    QTRY_VERIFY(window.exited());
    EXPECT_FALSE(user_key("Position").empty());
}

TEST_F(StartTest, ExitSequenceSavesSettingsAndDeletesTemporaryKmlFilesOnce) {
    make_user_folder();
    MainWindow window(options());
    ASSERT_TRUE(window.initialise());
    // German is selected after the start, so the LastLanguage the exit writes reflects this
    // switch.
    ASSERT_EQ(SelectLanguage({"de.ini", "German", "Deutsch", "de", 1031}), 0);
    const std::string kml = dir_.file("track.kml");
    std::ofstream(kml) << "<kml/>";
    // Registering the file as a temporary KML is what lets the exit sequence delete it.
    add_kml_temp_file(kml);
    int store_layout_calls = 0;
    int transfer_steps = 0;
    PageHooks hooks;
    hooks.store_layout = [&] { ++store_layout_calls; };
    // The layout hook and the two transfer exit steps only count calls, so the counts show how
    // often each ran.
    window.set_page(new QWidget, hooks);
    window.set_transfer_exit_steps([&] { ++transfer_steps; }, [&] { ++transfer_steps; });
    // The spy counts exit_finished across both triggers below.
    QSignalSpy finished(&window, &MainWindow::exit_finished);

    window.show();
    window.close();             // the close box runs the exit sequence
    window.run_command(32773);  // File > Exit afterwards does nothing more

    // One signal, one layout store and one call per transfer step: the second trigger added
    // nothing.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(store_layout_calls, 1);
    EXPECT_EQ(transfer_steps, 2);
    EXPECT_FALSE(fs::exists(kml));
    EXPECT_EQ(user_key("LastLanguage"), "German (Deutsch),de.ini");
    EXPECT_FALSE(user_key("Position").empty());
    EXPECT_FALSE(user_key("WindowPlacement").empty());
}

TEST_F(StartTest, SessionEndRunsTheExitSequence) {
    make_user_folder();
    MainWindow window(options());
    ASSERT_TRUE(window.initialise());
    // end_session runs the exit at once, so no polling is needed before the checks.
    window.end_session();
    EXPECT_TRUE(window.exited());
    EXPECT_FALSE(user_key("Position").empty());
}

}  // namespace
}  // namespace kestrun::testing
