// File > Import folder: the folder picked, its workout files imported off the window thread with
// progress, a line per file, Cancel, and the counts at the end.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/core/main_commands.h"
#include "app/folder_import_dialog.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "settings/library_state.h"
#include "ui/prompter.h"
#include "workout/folder_import.h"

namespace kestrun::testing {
namespace {

namespace fs = std::filesystem;

class FolderImportTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        make_user_folder();
        // Inside the test's temporary folder; sub shows that files in subfolders are found too.
        folder_ = dir_.file("watch");
        fs::create_directories(folder_ + "/sub");
        // Two workouts, the first again under another name, and a file that is none.
        write("a.gpx", gpx("2019-01-02T03:04:05Z"));
        write("sub/b.gpx", gpx("2019-02-03T04:05:06Z"));
        write("sub/c.gpx", gpx("2019-01-02T03:04:05Z"));
        write("d.tcx", "<TrainingCenterDatabase>");
    }

    // A minimal GPX track with one point; its time names the library file, so 2019-01-02T03:04:05Z
    // becomes 2019/01/20190102030405.tkl.
    static std::string gpx(const char* time) {
        return std::string("<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>") + time +
               "</time></trkpt></trkseg></trk></gpx>";
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ + "/" + name) << text;
    }

    std::string folder_;
};

TEST_F(FolderImportTest, MenuCommandImportsThePickedFolderAndEndsWithTheCounts) {
    ScriptedPrompter prompter;
    MainWindowOptions options;
    options.prompter = &prompter;
    options.quit_on_exit = false;
    MainWindow window(options);
    ASSERT_TRUE(window.initialise());
    // The folder answer is queued before the command asks the prompter for it.
    prompter.answer_folder(folder_);

    QString status;
    QStringList lines;
    std::vector<std::string> unnamed;
    // Registered before run_command, which blocks in the dialog's exec(); results are copied out
    // here, and the click closes the dialog so run_command returns.
    on_next_dialog([&](QDialog* shown) {
        auto* dialog = qobject_cast<FolderImportDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        QTRY_VERIFY(dialog->finished());
        status = dialog->status()->text();
        lines = dialog->log()->toPlainText().split(QLatin1Char('\n'));
        // Four files were found, so the finished bar stands at 4.
        EXPECT_EQ(dialog->bar()->value(), 4);
        unnamed = widgets_without_name(dialog);
        dialog->button()->click();
    });
    EXPECT_TRUE(window.run_command(kCmdImportFolder));
    EXPECT_EQ(status, QStringLiteral("2 imported, 1 skipped, 1 failed"));
    ASSERT_EQ(lines.size(), 4);
    const std::string user = library_state().workout_folder();
    // The lines run a.gpx, d.tcx, sub/b.gpx, sub/c.gpx; sub/c.gpx is skipped because its start
    // time, and so its library file, matches a.gpx.
    EXPECT_EQ(lines[0].toStdString(),
              folder_ + "/a.gpx: imported as " + user + "/2019/01/20190102030405.tkl");
    EXPECT_EQ(lines[1].toStdString(), folder_ + "/d.tcx: failed: Error in file importing");
    EXPECT_EQ(lines[3].toStdString(), folder_ + "/sub/c.gpx: skipped, already in the library as " +
                                          user + "/2019/01/20190102030405.tkl");
    EXPECT_TRUE(unnamed.empty()) << unnamed.front();
    // sub/b.gpx, whose line is not checked, still lands in the library.
    EXPECT_TRUE(fs::exists(user + "/2019/02/20190203040506.tkl"));
    // The folder pick is the only prompt; the counts show in the dialog, not in a message.
    ASSERT_EQ(prompter.records().size(), 1u);
    EXPECT_EQ(prompter.records()[0].kind, ScriptedPrompter::Kind::PickFolder);
    EXPECT_EQ(prompter.records()[0].file.caption, "Import folder");
}

TEST_F(FolderImportTest, CancelStopsAfterTheFileBeingImported) {
    // No window starts here, so the library paths are set directly to give the import a place to
    // write.
    LibraryPaths paths;
    paths.data_path = data_path();
    library_state().set_paths(paths);
    FolderImportDialog dialog(find_workout_files(folder_), 0);
    EXPECT_EQ(dialog.button()->text(), QStringLiteral("Cancel"));
    dialog.reject();  // before the first file: the import stops after it
    // After a cancel request the button stays disabled until the import ends.
    EXPECT_FALSE(dialog.button()->isEnabled());
    dialog.start();
    QTRY_VERIFY(dialog.finished());
    EXPECT_TRUE(dialog.counts().cancelled);
    EXPECT_EQ(dialog.counts().imported, 1u);
    EXPECT_EQ(dialog.status()->text(),
              QStringLiteral("Import cancelled: 1 imported, 0 skipped, 0 failed"));
    // At the end the button turns to OK and is usable again.
    EXPECT_EQ(dialog.button()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.button()->isEnabled());
    // Shown first, so the hidden state after the click proves that the click closed it.
    dialog.show();
    dialog.button()->click();
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace kestrun::testing
