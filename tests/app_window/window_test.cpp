/*
 * Tests for the main window started over an existing user folder. They cover the menu in each
 * language, the menu commands, the status panes fed from other threads, the boxes for transfer
 * results, the save and cancel paths of the options dialog, accessible names, the keyboard in
 * dialogs, and the diagnostic window. Windows get a scripted prompter and a fake launcher, so
 * boxes, folder answers and opened URLs are recorded instead of shown. Switches and the language
 * are set before each window is started. Results posted to the devices' sink reach the window
 * later, so those checks poll until they match.
 */
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/about_dialog.h"
#include "app/device_windows.h"
#include "app/diagnostic_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "browser/workout_browser.h"
#include "platform/debug_print.h"
#include "platform/launcher.h"
#include "platform/message.h"
#include "settings/language.h"
#include "settings/map_settings.h"
#include "settings/ui/data_path_dialog.h"
#include "settings/ui/options_dialog.h"
#include "stopwatch/ui/packet_dialog.h"
#include "stopwatch/ui/transfer_dialog.h"
#include "ui/prompter.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"
#include "workout/session_file.h"

namespace kestrun::testing {
namespace {

namespace fs = std::filesystem;

class WindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        make_user_folder();
    }
    // Every window here routes prompts and URL launches to the fixture's fakes, and initialise
    // must succeed because the user folder already exists.
    std::unique_ptr<MainWindow> started_window() {
        MainWindowOptions options;
        options.prompter = &prompter_;
        options.launcher = &launcher_;
        options.quit_on_exit = false;
        auto window = std::make_unique<MainWindow>(options);
        EXPECT_TRUE(window->initialise());
        return window;
    }
    // Reads the top-level menu titles in menu bar order.
    static std::vector<std::string> menu_titles(MainWindow& window) {
        std::vector<std::string> titles;
        for (QAction* action : window.menuBar()->actions())
            titles.push_back(action->text().toStdString());
        return titles;
    }
    ScriptedPrompter prompter_;
    FakeLauncher launcher_;
};

// One case per language and PacketDump setting, with the top-level titles expected for it.
struct MenuCase {
    const char* language_file;  // empty: the built-in English
    const char* packet_dump;
    std::vector<std::string> titles;
};

TEST_F(WindowTest, MenuIsBuiltInTheCurrentLanguageWithDebugOnlyForPacketDump) {
    const MenuCase cases[] = {
        {"", "0", {"File", "View", "Data transfer", "Setting", "Help"}},
        {"", "1", {"File", "View", "Data transfer", "Setting", "Help", "DEBUG"}},
        {"de.ini", "0", {"Datei", "Ansicht", "Datenübertragung", "Einstellungen", "Hilfe"}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(std::string(c.language_file) + " PacketDump=" + c.packet_dump);
        set_switch("PacketDump", c.packet_dump);
        // A case that names a language file starts in German from that file; the others keep the
        // built-in English.
        start_in_language(*c.language_file ? "German (Deutsch)" : "", c.language_file);
        auto window = started_window();
        EXPECT_EQ(menu_titles(*window), c.titles);
    }
}

TEST_F(WindowTest, MenuItemsRunTheirCommands) {
    set_switch("PacketDump", "1");
    auto window = started_window();
    std::vector<int> commands;
    // Collects each item's command number from its action data, skipping separators, in menu
    // order; with PacketDump on, the DEBUG menu's items are included.
    for (QAction* menu : window->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator())
                commands.push_back(item->data().toInt());
    EXPECT_EQ(commands, (std::vector<int>{32784, 31114, 32794, 32773, 32793, 31300, 32792, 32771,
                                          32799, 32772, 32821, 32822, 32823}));
    // Reset to normal mode tells so in an information box.
    window->menuBar()->findChild<QAction*>(QStringLiteral("command_32823"))->trigger();
    // The item was found by its object name, built from command_ and its number, and triggering it
    // gives exactly one box.
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].caption, "Message");
    EXPECT_EQ(prompter_.messages()[0].text, "Reset to normal operation mode.");
    EXPECT_EQ(prompter_.messages()[0].icon, PromptIcon::Information);
}

TEST_F(WindowTest, QuickGuideOpensThePageOfTheCurrentLanguage) {
    auto window = started_window();
    window->run_command(32799);  // no page in the program folder: the user is told
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_TRUE(launcher_.opened_urls.empty());

    // The program folder is taken from KESTRUN_PROGRAM_DIR; writing both the English and the
    // German page lets each language find its own.
    std::filesystem::create_directories(std::string(getenv("KESTRUN_PROGRAM_DIR")) + "/HtmlHelp");
    for (const char* name : {"QuickGuide.htm", "QuickGuide_de.htm"})
        std::ofstream(std::string(getenv("KESTRUN_PROGRAM_DIR")) + "/HtmlHelp/" + name)
            << "<html/>";
    // The English page opens now, and after German is selected the next run opens the _de page;
    // the first run opened nothing, so there are two URLs in all.
    window->run_command(32799);
    ASSERT_EQ(SelectLanguage({"de.ini", "German", "Deutsch", "de", 1031}), 0);
    window->run_command(32799);
    ASSERT_EQ(launcher_.opened_urls.size(), 2u);
    EXPECT_TRUE(launcher_.opened_urls[0].ends_with("/HtmlHelp/QuickGuide.htm"));
    EXPECT_TRUE(launcher_.opened_urls[1].ends_with("/HtmlHelp/QuickGuide_de.htm"));
}

TEST_F(WindowTest, StatusPanesShowVersionAndProgramMessagesFromAnyThread) {
    auto window = started_window();
    auto* bar = window->statusBar();
    // Panes are found by object names starting with statusPane; there are six, numbered 0 to 5.
    const QList<QLabel*> panes = bar->findChildren<QLabel*>(QRegularExpression("^statusPane"));
    ASSERT_EQ(panes.size(), 6);
    EXPECT_EQ(window->status_text(kPaneVersion), QStringLiteral("Kestrun v0.1.0"));
    // The minimum widths, in pane order.
    const int widths[] = {200, 200, 100, 60, 60, 50};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("statusPane%1").arg(i))->minimumWidth(),
                  widths[i]);

    // Each case posts one message and names the pane and the text it should produce.
    struct Case {
        Message message;
        int pane;
        const char* shown;
    };
    // A number is shown in its pane (3 as COM3, 115200 as it is); a text is shown as it is, except
    // in the 4026 case, which adds a prefix; an empty text clears the pane.
    const Case cases[] = {
        {make_message(4024, 3), kPanePort, "COM3"},
        {make_message(4025, 115200), kPaneLineRate, "115200"},
        {make_message(4026, 0, 0, std::string("2.10")), kPaneWatch, "Watch : 2.10"},
        {make_message(4043, 0, 0, std::string("Test 3 of 10")), kPaneWatch, "Test 3 of 10"},
        {make_message(4043, 0, 0, std::string()), kPaneWatch, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.id);
        // The message is posted from a separate thread, which is joined first, so the sink must
        // hand it over to the window's thread; the pane updates later, so the check polls.
        std::thread worker([&] { window->devices()->results().post(c.message); });
        worker.join();
        QTRY_COMPARE(window->status_text(c.pane), QString::fromUtf8(c.shown));
    }
    // The page pane is set directly here, not through a message.
    window->set_status_text(kPanePage, QStringLiteral("File saved"));
    EXPECT_EQ(window->status_text(kPanePage), QStringLiteral("File saved"));
}

TEST_F(WindowTest, TransferAbortAndDumpOutcomeShowTheirBoxes) {
    auto window = started_window();
    MessageSink& results = window->devices()->results();
    // Not the memory dump's category, or not marked to be shown: nothing is said. The queue
    // keeps its order, so these are handled before the two below.
    results.post(
        make_message(3266, 0, 0, std::vector<uint8_t>{7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    results.post(
        make_message(3266, 0, 0, std::vector<uint8_t>{8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // A message with only an id; since the queue keeps its order, it produces the first box, the
    // error about the aborted transfer.
    results.post(make_message(3142));
    std::vector<uint8_t> outcome = {8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // This outcome is shown, and its box has no icon.
    results.post(make_message(3266, 0, 0, outcome));
    // Handling is asynchronous, so the test waits until both boxes are recorded.
    QTRY_COMPARE(prompter_.messages().size(), 2u);
    const auto shown = prompter_.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Data transfer abort !");
    EXPECT_EQ(shown[0].icon, PromptIcon::Error);
    EXPECT_EQ(shown[1].text, "Error in communicating with the watch");
    EXPECT_EQ(shown[1].icon, PromptIcon::None);
}

// Browse and a language change are made in the dialog before Cancel; neither the data path in
// memory and settings, nor the language, nor the menu may change.
TEST_F(WindowTest, OptionsCancelChangesNothing) {
    auto window = started_window();
    const std::string before = window->settings().data_path;
    prompter_.answer_folder(dir_.file("other"));
    on_next_dialog([](QDialog* dialog) {
        auto* options = qobject_cast<OptionsDialog*>(dialog);
        ASSERT_NE(options, nullptr);
        options->browse_button()->click();
        // The last row of the language list is picked, whatever it holds.
        options->language_list()->setCurrentRow(options->language_list()->count() - 1);
        options->cancel_button()->click();
    });
    window->run_command(32771);
    EXPECT_EQ(window->settings().data_path, before);
    EXPECT_EQ(global_key("DataPath"), before);
    EXPECT_FALSE(current_language().translated);
    EXPECT_EQ(user_key("LastLanguage"), "");
    EXPECT_EQ(window->menuBar()->actions().first()->text(), QStringLiteral("File"));
}

TEST_F(WindowTest, OptionsLanguageChangeRebuildsTheMenuAndSavesDespiteAProxyEntry) {
    // A proxy the dialog cannot edit must not lock the user out of saving.
    set_global_key("ProxyEnable", "1");
    set_global_key("AutoDetectProxySettings", "0");
    auto window = started_window();
    const std::string other = dir_.file("other");
    prompter_.answer_folder(other);
    on_next_dialog([](QDialog* dialog) {
        auto* options = qobject_cast<OptionsDialog*>(dialog);
        ASSERT_NE(options, nullptr);
        options->browse_button()->click();
        // German is found by its leading text, and exactly one item must match.
        const auto found =
            options->language_list()->findItems(QStringLiteral("German"), Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1);
        options->language_list()->setCurrentItem(found.first());
        options->save_button()->click();
    });
    window->run_command(32771);
    // No box at all means the proxy entry did not block the save.
    EXPECT_TRUE(prompter_.messages().empty());
    EXPECT_EQ(window->settings().data_path, other);
    EXPECT_EQ(global_key("DataPath"), other);
    EXPECT_EQ(user_key("LastLanguage"), "German (Deutsch),de.ini");
    EXPECT_EQ(window->menuBar()->actions().first()->text(), QStringLiteral("Datei"));
    // The device windows follow at once, not at the next start.
    TransferDialog& transfer = window->devices()->transfer_dialog();
    // The transfer window's texts must equal the string table for the now current language and
    // differ from the English text, which shows they were replaced at once.
    EXPECT_EQ(transfer.cancel_button()->text(), qt_text(kStrCancel));
    EXPECT_EQ(transfer.log_box()->text(), qt_text(kStrLogCheckBox));
    EXPECT_NE(transfer.cancel_button()->text(), QStringLiteral("Cancel"));
    PacketDialog& packet = window->devices()->packet_dialog();
    EXPECT_EQ(packet.windowTitle(), qt_text(kStrPacketDialogTitle));
    EXPECT_TRUE(
        packet.save_text_button()->accessibleName().startsWith(QStringLiteral("Text speichern")));
}

TEST_F(WindowTest, OptionsSavedWithTheSameLanguageKeepTheSelectedWorkoutLoaded) {
    auto window = started_window();
    // A two-lap workout starting on 2011-03-04 at 18:00:00 is written with the remark Track, then
    // the tree is refreshed to list it.
    Workout workout;
    workout.summary.set_start(11, 3, 4, 18, 0, 0);
    workout.summary.set_lap_count(2);
    for (int i = 1; i <= 2; ++i) {
        LapRecord lap;
        lap.set_split(0, static_cast<uint8_t>(4 * i), 0, 0x00);
        workout.add_lap(lap);
    }
    ASSERT_EQ(write_lap_file(workout, "Track", nullptr), 0);
    window->on_refresh();
    WorkoutBrowser* browser = window->browser();
    const auto found = browser->tree()->findItems(QStringLiteral("2011/03/04_18:00:00"),
                                                  Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    browser->tree()->setCurrentItem(found.first());
    // Loading runs in the background, so the test waits up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->loaded_workout() != nullptr; }, 10000));

    // Saving with unchanged settings must leave the same item selected and loaded again.
    on_next_dialog(
        [](QDialog* dialog) { qobject_cast<OptionsDialog*>(dialog)->save_button()->click(); });
    window->run_command(32771);
    ASSERT_EQ(browser->tree()->selectedItems().size(), 1);
    EXPECT_EQ(browser->tree()->selectedItems().first()->text(0),
              QStringLiteral("2011/03/04_18:00:00"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->loaded_workout() != nullptr; }, 10000));
    // The reloaded workout shows its remark and both laps.
    EXPECT_EQ(browser->remark()->text(), QStringLiteral("Track"));
    EXPECT_EQ(browser->lap_list()->rowCount(), 2);
}

TEST_F(WindowTest, ADataPathChangeShowsTheNewLibraryInEveryControl) {
    auto window = started_window();
    const std::string other = dir_.file("other");
    // The new data path holds a Running activity and one workout file in 2011/02; its tree text
    // comes from the file name, so 20110207082550 becomes 2011/02/07_08:25:50.
    fs::create_directories(other + "/user/Running.act");
    fs::create_directories(other + "/user/2011/02");
    std::ofstream(other + "/user/2011/02/20110207082550.tkl") << "x";
    WorkoutBrowser* browser = window->browser();
    // The calendar is already on February 2011, so a bold 7 February shows that it was repainted
    // for the new library.
    browser->calendar()->setCurrentPage(2011, 2);
    prompter_.answer_folder(other);
    on_next_dialog([](QDialog* dialog) {
        auto* options = qobject_cast<OptionsDialog*>(dialog);
        options->browse_button()->click();
        options->save_button()->click();
    });
    window->run_command(32771);
    // Running must sit at index 1 of the activity box.
    EXPECT_EQ(browser->activity_box()->findText(QStringLiteral("Running")), 1);
    EXPECT_EQ(browser->tree()
                  ->findItems(QStringLiteral("2011/02/07_08:25:50"),
                              Qt::MatchExactly | Qt::MatchRecursive)
                  .size(),
              1);
    EXPECT_EQ(browser->calendar()->dateTextFormat(QDate(2011, 2, 7)).fontWeight(), QFont::Bold);
}

TEST_F(WindowTest, OptionsTurnTileDownloadsOnOnlyWithAUsableAddress) {
    auto window = started_window();
    on_next_dialog([this](QDialog* dialog) {
        auto* options = qobject_cast<OptionsDialog*>(dialog);
        ASSERT_NE(options, nullptr);
        // Off until the user turns it on, with the OpenStreetMap address.
        EXPECT_FALSE(options->tile_download_box()->isChecked());
        EXPECT_EQ(options->tile_address_field()->text().toStdString(), kDefaultTileAddress);
        options->tile_download_box()->setChecked(true);
        // An ftp address fails the check, so this first save leaves the dialog open, shows one box
        // and keeps tile downloads off.
        options->tile_address_field()->setText(QStringLiteral("ftp://tiles.example/{z}/{x}/{y}"));
        options->save_button()->click();
        ASSERT_EQ(prompter_.messages().size(), 1u);
        EXPECT_EQ(prompter_.messages()[0].text,
                  "The map tile address must start with http:// or https:// and hold {z}, {x} "
                  "and {y}");
        EXPECT_TRUE(options->isVisible());
        EXPECT_FALSE(load_map_settings().download_tiles);
        // An https address with all three placeholders passes, so the second save stores both the
        // switch and the address.
        options->tile_address_field()->setText(
            QStringLiteral("https://tiles.example/{z}/{x}/{y}.png"));
        options->save_button()->click();
    });
    window->run_command(32771);
    MapSettings saved = load_map_settings();
    EXPECT_TRUE(saved.download_tiles);
    EXPECT_EQ(saved.tile_address, "https://tiles.example/{z}/{x}/{y}.png");
}

TEST_F(WindowTest, EveryControlHasAnAccessibleNameInEnglishAndGerman) {
    // Debug level 1 shows the About dialog's info button, so that button's name is checked too.
    set_switch("DebugLevel", "1");
    for (const char* language : {"", "de.ini"}) {
        SCOPED_TRACE(language);
        start_in_language(*language ? "German (Deutsch)" : "", language);
        auto window = started_window();
        // widgets_without_name lists the controls that lack an accessible name, so an empty list
        // means every control has one.
        EXPECT_EQ(widgets_without_name(window.get()), std::vector<std::string>{});
        AppSettings settings = window->settings();
        // These dialogs are made directly, in the language the window started in.
        DataPathDialog data_path(settings, prompter_, false);
        OptionsDialog options(window->settings(), prompter_);
        AboutDialog about;
        InfoDialog info;
        DiagnosticWindow diagnostics;
        for (QWidget* dialog :
             std::initializer_list<QWidget*>{&data_path, &options, &about, &info, &diagnostics}) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            EXPECT_FALSE(dialog->windowTitle().isEmpty());
            EXPECT_EQ(widgets_without_name(dialog), std::vector<std::string>{});
        }
        EXPECT_FALSE(about.info_button()->isHidden());
        for (QAction* menu : window->menuBar()->actions())
            for (QAction* item : menu->menu()->actions())
                EXPECT_TRUE(item->isSeparator() || !item->text().isEmpty());
    }
}

TEST_F(WindowTest, DialogsTakeEnterAsTheirDefaultButtonAndEscapeAsCancel) {
    AppSettings settings;
    settings.current_user = "user";
    settings.data_path = data_path();
    // Each key gets fresh dialogs: Return must accept and Escape reject, and either one closes the
    // dialog.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        const int expected = key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected;
        OptionsDialog options(settings, prompter_);
        AboutDialog about;
        InfoDialog info;
        for (QDialog* dialog : std::initializer_list<QDialog*>{&options, &about, &info}) {
            dialog->show();
            QTest::keyClick(dialog, static_cast<Qt::Key>(key));
            EXPECT_EQ(dialog->result(), expected) << dialog->objectName().toStdString();
            EXPECT_FALSE(dialog->isVisible());
        }
    }
}

TEST_F(WindowTest, AboutShowsInfoButtonOnlyWithDebugLevel) {
    for (const char* level : {"0", "1"}) {
        set_switch("DebugLevel", level);
        AboutDialog about;
        // The info button is hidden at level 0 and shown at level 1.
        EXPECT_EQ(about.info_button()->isHidden(), std::string(level) == "0") << level;
    }
}

TEST_F(WindowTest, DiagnosticWindowTakesLinesFromAnyThreadAndClearRestartsTheCount) {
    set_switch("DebugLevel", "2");
    DiagnosticWindow diagnostics;
    // plug_in connects the window to DebugPrint output, and unplug at the end disconnects it.
    diagnostics.plug_in();
    // Lines printed on another thread arrive later, each ending in CR LF.
    std::thread worker([] {
        DebugPrint("first %d", 1);
        DebugPrint("second");
    });
    worker.join();
    QTRY_COMPARE(diagnostics.buffer(), QStringLiteral("first 1\r\nsecond\r\n"));
    // Receiving lines made the window show itself.
    EXPECT_TRUE(diagnostics.isVisible());
    // clear_lines empties the buffer, so the count starts again from the next line.
    diagnostics.clear_lines();
    diagnostics.append_line(QStringLiteral("third"));
    EXPECT_EQ(diagnostics.buffer(), QStringLiteral("third\r\n"));
    EXPECT_EQ(diagnostics.line_count(), 2);  // the line and the empty one after its line end
    diagnostics.unplug();
}

TEST_F(WindowTest, APageSwapLeavesNoBrowserBehindForTheMenuCommands) {
    auto window = started_window();
    ASSERT_NE(window->browser(), nullptr);
    // Swapping in a plain label as the page drops the browser pointer.
    window->set_page(new QLabel(QStringLiteral("other")));
    EXPECT_EQ(window->browser(), nullptr);
    // The commands that reach the browser find none and do nothing.
    window->on_import();
    window->on_export();
    window->on_refresh();
    // No prompt of any kind was recorded.
    EXPECT_TRUE(prompter_.records().empty());
}

TEST_F(WindowTest, LinesEmittedWhileTheDiagnosticWindowGoesReachNothing) {
    set_switch("DebugLevel", "2");
    auto diagnostics = std::make_unique<DiagnosticWindow>();
    diagnostics->plug_in();
    std::atomic<bool> stop{false};
    std::atomic<int> emitted{0};
    // The worker keeps printing until it is stopped, so lines are still queued when the window is
    // destroyed.
    std::thread worker([&] {
        while (!stop.load()) {
            DebugPrint("line");
            ++emitted;
        }
    });
    // Waiting for over a hundred lines leaves some delivered and more still in flight.
    QTRY_VERIFY(emitted.load() > 100);
    QCoreApplication::processEvents();
    // More than one line means delivery really reached the window before it is destroyed.
    EXPECT_GT(diagnostics->line_count(), 1);
    diagnostics.reset();
    // The lines queued for the gone window are dropped with it.
    QCoreApplication::processEvents();
    // Stopping and joining the worker before the last event pass leaves no lines behind when the
    // test ends.
    stop = true;
    worker.join();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace kestrun::testing
