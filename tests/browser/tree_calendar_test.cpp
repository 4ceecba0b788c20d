// The tree and the calendar as the user sees and drives them.
#include <QTableView>
#include <QTextCharFormat>

#include "browser_fixture.h"

namespace kestrun::testing {
namespace {

class TreeCalendarTest : public BrowserTest {
protected:
    void SetUp() override {
        gps_workout(7, "Morning");
        stopwatch_workout({11, 2, 7, 9, 0, 0}, {60, 125});
        put_file("2011/02/notes.tkl");
        put_file("2011/01/20110131060000.tkl");
        put_file("2010/20100505120000.tkl");  // directly in the year folder
        std::filesystem::create_directories(library_state().workout_folder() + "/Notes");
        page().calendar()->setCurrentPage(2011, 2);
        timers.advance(std::chrono::milliseconds(20));
    }

    bool bold(int year, int month, int day) const {
        return page_->calendar()->dateTextFormat(QDate(year, month, day)).fontWeight() ==
               QFont::Bold;
    }
};

TEST_F(TreeCalendarTest, TreeListsYearsMonthsAndFilesNewestFirst) {
    EXPECT_EQ(tree_texts(), (std::vector<std::string>{
                                "Notes",
                                "2011",
                                "  02",
                                "    note/s/_::",
                                "    2011/02/07_09:00:00",
                                "    2011/02/07_08:25:50",
                                "  01",
                                "    2011/01/31_06:00:00",
                                "2010",
                                "  2010/05/05_12:00:00",
                            }));
    EXPECT_TRUE(page().tree()->selectedItems().isEmpty()) << "nothing is selected after a build";
}

TEST_F(TreeCalendarTest, DaysWithWorkoutsAreBold) {
    EXPECT_TRUE(bold(2011, 2, 7));
    EXPECT_FALSE(bold(2011, 2, 8));
    EXPECT_FALSE(bold(2011, 1, 31)) << "the partly shown month before never shows bold days";
    EXPECT_EQ(page_->calendar()->accessibleDescription().toStdString(), "Days with workouts: 7");

    // Another month shows its bold days once the day-marks timer has run.
    page_->calendar()->setCurrentPage(2010, 5);
    EXPECT_FALSE(bold(2010, 5, 5));
    timers.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(bold(2010, 5, 5)) << "a file directly in a year folder marks its day";
    EXPECT_FALSE(bold(2011, 2, 7));

    // January shows February's first days after it, with their marks.
    page_->calendar()->setCurrentPage(2011, 1);
    timers.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(bold(2011, 1, 31));
    EXPECT_TRUE(bold(2011, 2, 7));
}

TEST_F(TreeCalendarTest, PickingADaySelectsItsFirstWorkout) {
    struct Case {
        QDate day;
        std::string selected;  // empty: the selection stays as it was
    } cases[] = {
        {QDate(2011, 2, 7), "2011/02/07_09:00:00"},  // two workouts: the later start is first
        {QDate(2011, 2, 8), ""},
        {QDate(2010, 5, 5), "2010/05/05_12:00:00"},
    };
    std::string before = "(none)";
    for (const Case& c : cases) {
        emit page_->calendar()->clicked(c.day);
        QTreeWidgetItem* current = page_->tree()->currentItem();
        std::string now = current ? current->text(0).toStdString() : "(none)";
        EXPECT_EQ(now, c.selected.empty() ? before : c.selected) << c.day.toString().toStdString();
        before = now;
    }
}

TEST_F(TreeCalendarTest, SelectingAWorkoutMovesTheCalendarToItsDay) {
    select("2010/05/05_12:00:00");
    EXPECT_EQ(page_->calendar()->selectedDate(), QDate(2010, 5, 5));
    EXPECT_EQ(page_->calendar()->monthShown(), 5);
    timers.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(bold(2010, 5, 5));

    select("2011");  // a folder leaves the calendar alone
    EXPECT_EQ(page_->calendar()->selectedDate(), QDate(2010, 5, 5));
}

TEST_F(TreeCalendarTest, ItemPathsAndSelectionByName) {
    std::string path;
    bool is_file = false;
    ASSERT_TRUE(page_->item_path(item("01"), path, is_file));
    EXPECT_EQ(path, library_state().workout_folder() + "/2011/01");
    EXPECT_FALSE(is_file);
    ASSERT_TRUE(page_->item_path(item("2010/05/05_12:00:00"), path, is_file));
    EXPECT_EQ(path, library_state().workout_folder() + "/2010/20100505120000.tkl");
    EXPECT_TRUE(is_file);

    page_->select_file_by_name("20110207082550.TKL");
    EXPECT_EQ(page_->tree()->currentItem(), nullptr) << "names are compared with case";
    page_->select_file_by_name("20110207082550.tkl");
    ASSERT_NE(page_->tree()->currentItem(), nullptr);
    EXPECT_EQ(page_->tree()->currentItem()->text(0).toStdString(), "2011/02/07_08:25:50");
    timers.advance(std::chrono::milliseconds(20));
    EXPECT_EQ(page_->remark()->text().toStdString(), "Morning");
}

TEST_F(TreeCalendarTest, TreeImagesFollowTheFileType) {
    put_file("2011/03/20110301000000.lbk");
    put_file("2011/03/20110302000000.chr");
    page();
    for (const char* text :
         {"2011", "2011/03/01_00:00:00", "2011/03/02_00:00:00", "2011/02/07_08:25:50"}) {
        ASSERT_NE(item(text), nullptr) << text;
        EXPECT_FALSE(item(text)->icon(0).isNull()) << text;
    }
    // Three groups of files, each with its own image; folders share one.
    const QIcon::Mode normal = QIcon::Normal;
    auto key = [&](const char* text) { return item(text)->icon(0).pixmap(16, normal).toImage(); };
    EXPECT_NE(key("2011/03/01_00:00:00"), key("2011/02/07_08:25:50"));
    EXPECT_NE(key("2011/03/02_00:00:00"), key("2011/02/07_08:25:50"));
    EXPECT_EQ(key("2011"), key("02"));
    EXPECT_NE(item("2011")->icon(0).pixmap(16, QIcon::Selected).toImage(), key("2011"));
}

// A fresh start selects today by the program's clock, also on a Sunday just after midnight. The
// view's selected cell, which is highlighted and which a screen reader reports, is that day too:
// the page sets the calendar's locale after the first selection, and a locale whose week starts
// on another day than the default one used to leave the selection on the cell of the day before.
TEST(FreshCalendar, FirstSelectedDayIsTodayByTheInjectedClock) {
    const LocalDateTime cases[] = {
        {2026, 12, 13, 0, 5, 0},     // a Sunday, five minutes after midnight
        {2026, 12, 12, 23, 59, 59},  // the Saturday before, just before midnight
        {2027, 1, 1, 0, 0, 0},       // a new year
        {2028, 2, 29, 0, 1, 0},      // a leap day
    };
    // A machine whose weeks start on Monday; the English texts' calendar starts them on Sunday.
    const QLocale machine;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const LocalDateTime& now : cases) {
        SCOPED_TRACE(QDate(now.year, now.month, now.day).toString(Qt::ISODate).toStdString());
        ManualTimerHost timers;
        BrowserServices services;
        services.timers = &timers;
        services.switches = [] { return BrowserSwitches{}; };
        services.now = [now] { return now; };
        WorkoutBrowser page(std::move(services));
        const QDate today(now.year, now.month, now.day);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(page.calendar()->selectedDate(), today);
            EXPECT_EQ(page.calendar()->yearShown(), now.year);
            EXPECT_EQ(page.calendar()->monthShown(), now.month);
            auto* view = page.calendar()->findChild<QTableView*>();
            ASSERT_NE(view, nullptr);
            const QModelIndexList cells = view->selectionModel()->selectedIndexes();
            ASSERT_EQ(cells.size(), 1);
            EXPECT_EQ(cells.front().data().toInt(), now.day);
            page.build_tree();
            page.refresh_language();
        }
    }
    QLocale::setDefault(machine);
}

// A run that passes midnight (and a second start, which only wakes the running program) must not
// keep yesterday selected as "today".
TEST(FreshCalendar, ARunPastMidnightMovesToTheNewDayUnlessTheUserPickedOne) {
    LocalDateTime now{2026, 12, 12, 23, 59, 30};  // Saturday
    ManualTimerHost timers;
    BrowserServices services;
    services.timers = &timers;
    services.switches = [] { return BrowserSwitches{}; };
    services.now = [&now] { return now; };
    WorkoutBrowser page(std::move(services));
    EXPECT_EQ(page.calendar()->selectedDate(), QDate(2026, 12, 12));
    now = {2026, 12, 13, 0, 0, 1};
    timers.advance(std::chrono::seconds(31));
    EXPECT_EQ(page.calendar()->selectedDate(), QDate(2026, 12, 13));

    page.calendar()->setSelectedDate(QDate(2026, 12, 1));  // the user's day stays
    now = {2026, 12, 14, 0, 0, 1};
    timers.advance(std::chrono::hours(24));
    EXPECT_EQ(page.calendar()->selectedDate(), QDate(2026, 12, 1));
}

}  // namespace
}  // namespace kestrun::testing
