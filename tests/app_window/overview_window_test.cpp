// View > "Training summary", the records that select their workout, and the search field above
// the workout tree, in the started main window.
#include <QCalendarWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextCharFormat>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app_fixture.h"
#include "browser/training_summary_window.h"
#include "browser/workout_browser.h"
#include "browser/workout_search_field.h"
#include "browser/zone_bars.h"
#include "settings/ui/options_dialog.h"
#include "ui/prompter.h"
#include "workout/overview_fixture.h"

namespace kestrun::testing {
namespace {

// A library of two workouts in February 2011: "Läufchen" on the 7th with no track points and
// "Bahn" on the 13th, the only one with points.
class OverviewWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        make_user_folder();
        const std::string user = data_path() + "/user";
        std::vector<TrackPoint> points;
        for (int i = 0; i < 12; ++i)
            points.push_back(overview_point(i * 30, i ? 1000 : 0));
        put_workout(user, "2011/02/20110207080000.tkl",
                    track_log_v23(u"Läufchen", overview_summary(2011, 2, 7, 8, 3600, 100000)));
        put_workout(user, "2011/02/20110213090000.tkl",
                    track_log_v23(u"Bahn", overview_summary(2011, 2, 13, 9, 330, 11000), points));
    }
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions only stand in
    // functions returning void.
    std::unique_ptr<MainWindow> started_window() {
        MainWindowOptions options;
        options.prompter = &prompter_;
        options.quit_on_exit = false;
        auto window = std::make_unique<MainWindow>(options);
        EXPECT_TRUE(window->initialise());
        return window;
    }
    // Collects column 0 of leaf items that are not themselves hidden; items with children, such as
    // months, are left out.
    static std::vector<QString> visible_files(QTreeWidget* tree) {
        std::vector<QString> files;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->childCount() == 0 && !(*it)->isHidden())
                files.push_back((*it)->text(0));
        }
        return files;
    }
    ScriptedPrompter prompter_;
};

TEST_F(OverviewWindowTest, TrainingSummaryOpensAndARecordSelectsItsWorkout) {
    auto window = started_window();
    ASSERT_TRUE(window->run_command(31300));
    auto* summary = window->findChild<TrainingSummaryWindow*>();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->windowTitle(), "Training summary");
    EXPECT_EQ(summary->totals_table()->rowCount(), 2);  // 2011-02 and the total
    // The month row reads 2, the two workouts of February 2011.
    EXPECT_EQ(summary->totals_table()->item(0, 1)->text(), "2");
    EXPECT_TRUE(widgets_without_name(summary).empty());

    // Index 1 is the records tab; its first record comes from "Bahn", the workout with points, so
    // double-clicking it selects that workout in the tree.
    summary->tabs()->setCurrentIndex(1);
    QTableWidget* records = summary->records_table();
    ASSERT_GE(records->rowCount(), 1);
    EXPECT_EQ(records->item(0, 0)->text(), "400 m");
    emit records->cellDoubleClicked(0, 0);
    QTreeWidgetItem* selected = window->browser()->tree()->currentItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(0), "2011/02/13_09:00:00");

    // A new workout in the library shows after View > Refresh.
    put_workout(data_path() + "/user", "2011/03/20110301080000.tkl",
                track_log_v23(u"", overview_summary(2011, 3, 1, 8, 60, 100)));
    // Refresh adds the March 2011 row, giving March, February and the total.
    window->run_command(32793);
    EXPECT_EQ(summary->totals_table()->rowCount(), 3);
}

TEST_F(OverviewWindowTest, SearchFiltersTheTreeAndKeepsTheCalendarsMarks) {
    auto window = started_window();
    WorkoutBrowser* page = window->browser();
    WorkoutSearchField* search = page->search_field();
    EXPECT_EQ(search->accessibleName(), "Search workouts");
    EXPECT_EQ(visible_files(page->tree()).size(), 2u);
    // The calendar marks the days of the months it shows, 20 ms after it turns to them.
    page->calendar()->setCurrentPage(2011, 2);
    // 200 ms leaves ample room for the 20 ms delay before the marks are drawn.
    QTest::qWait(200);
    ASSERT_EQ(page->calendar()->dateTextFormat(QDate(2011, 2, 13)).fontWeight(), QFont::Bold);
    // Upper-case "LÄUF" finds "Läufchen", so matching ignores case, umlaut included; only the 7
    // February workout stays visible.
    search->setText(QString::fromUtf8("LÄUF"));
    EXPECT_EQ(visible_files(page->tree()), (std::vector<QString>{"2011/02/07_08:00:00"}));
    QTest::qWait(200);
    // The 13th keeps its mark though its workout is hidden: the search filters the tree, not the
    // calendar.
    EXPECT_EQ(page->calendar()->dateTextFormat(QDate(2011, 2, 13)).fontWeight(), QFont::Bold);
    // Escape empties the field and brings back both workouts.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(visible_files(page->tree()).size(), 2u);
}

TEST_F(OverviewWindowTest, OptionsEditTheMaximumHeartRate) {
    auto window = started_window();
    // Set up before the command, since the options dialog blocks in exec(); 190 is the value
    // before any is stored.
    on_next_dialog([](QDialog* dialog) {
        auto* options = qobject_cast<OptionsDialog*>(dialog);
        ASSERT_NE(options, nullptr);
        QSpinBox* field = options->max_heart_rate_field();
        EXPECT_EQ(field->value(), 190);
        EXPECT_EQ(field->accessibleName(), "Max. heart rate (bpm)");
        field->setValue(172);
        options->save_button()->click();
    });
    window->run_command(32771);
    // Save writes the value into the user's section at once.
    EXPECT_EQ(user_key("MaxHeartRate"), "172");
    ZoneBars bars;
    // A new ZoneBars with no track still reports 172, so it reads the stored setting.
    bars.set_track(nullptr);
    EXPECT_EQ(bars.max_heart_rate(), 172);

    // Cancel keeps it.
    on_next_dialog([](QDialog* dialog) {
        auto* options = qobject_cast<OptionsDialog*>(dialog);
        ASSERT_NE(options, nullptr);
        // The changed but unsaved value must not reach the stored setting.
        options->max_heart_rate_field()->setValue(200);
        options->cancel_button()->click();
    });
    window->run_command(32771);
    EXPECT_EQ(user_key("MaxHeartRate"), "172");
}

}  // namespace
}  // namespace kestrun::testing
