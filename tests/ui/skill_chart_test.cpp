// The skill chart window: opened with F2 and from the lists' menus, its series,
// its empty state, its own menu and Escape.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include "support/temp_dir.h"
#include "tests/ui/list_menu.h"

namespace {

// Major's three sessions (the second past midnight) against Bob and Ann.
void InsertSessions(TestDatabase& database)
{
    // A row holds date, time as HHMMSS, winner, loser, weapon and session number. The time 30 is
    // 00:00:30, so the second session runs over midnight and is held together by its number, not
    // by its date.
    database.InsertKills({
        {20240301, 200000, "Major", "Bob", "Ak-74", 1},
        {20240301, 200100, "Major", "Bob", "Ak-74", 1},
        {20240301, 200200, "Bob", "Major", "Ak-74", 1},
        {20240301, 200300, "Major", "Ann", "Barrett", 1},
        {20240302, 235930, "Major", "Bob", "Ak-74", 2},
        {20240303, 30, "Bob", "Major", "Barrett", 2},
        {20240303, 100000, "Ann", "Major", "Ak-74", 3},
    });
}

// What a chart window shows, read back from its widgets.
struct ShownChart {
    QString windowTitle;
    QString title;
    // The labels, kills, deaths and skill values run in parallel: the same index means the same
    // session.
    QStringList labels;
    std::vector<int> kills, deaths;
    std::vector<double> skill;
    QString emptyText;
};

// The chart is found by its object name among the main window's children; the result is null while
// none is open.
QWidget* ChartWindow(CFragoraDlg& dlg)
{
    return dlg.GetWidget()->findChild<QWidget*>("trend_chart");
}

ShownChart ReadChart(QWidget* window)
{
    ShownChart shown;
    shown.windowTitle = window->windowTitle();
    // The label for the empty state is read before the chart view is looked for, because a window
    // without kills has no view and the function returns early.
    if (auto* empty = window->findChild<QLabel*>("trend_chart_empty"))
        shown.emptyText = empty->text();
    auto* view = window->findChild<QChartView*>();
    if (!view) return shown;
    QChart* chart = view->chart();
    shown.title = chart->title();
    // Without a horizontal axis, value(0) gives null and the cast passes it on, so the labels
    // simply stay empty.
    auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    if (axis) shown.labels = axis->categoriesLabels();
    for (QAbstractSeries* series : chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets()) {
                // A bar set with any label other than "Kills" is counted as deaths.
                auto& values = set->label() == "Kills" ? shown.kills : shown.deaths;
                for (int i = 0; i < set->count(); ++i)
                    values.push_back(static_cast<int>(set->at(i)));
            }
        } else if (auto* line = qobject_cast<QLineSeries*>(series);
                   line && line->name() == "Skill") {
            // Only the line named "Skill" is read; the y values are the percentages, in session
            // order.
            for (const QPointF& p : line->points()) shown.skill.push_back(p.y());
        }
    }
    return shown;
}

// Waits for the run to end and for its chart window.
QWidget* OpenedChart(CFragoraDlg& dlg)
{
    EXPECT_TRUE(WaitUntilIdle(dlg));
    QWidget* window = nullptr;
    // The condition also stores the window it finds. If the wait runs out the result is null, so
    // callers check it before use.
    EXPECT_TRUE(ProcessEventsUntil([&] { return (window = ChartWindow(dlg)) != nullptr; }));
    return window;
}

// The window has to be active first, because a shortcut fires only in the active window. A failed
// ASSERT leaves just this helper, not the calling test.
void PressF2(CFragoraDlg& dlg)
{
    QWidget* window = dlg.GetWidget();
    window->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->isActiveWindow(); }));
    QTest::keyClick(window, Qt::Key_F2);
}

void CloseWithEscape(QWidget* chart)
{
    // The guarded pointer turns null when the widget is destroyed, so this proves that Escape
    // deletes the window and does not merely hide it. The caller's plain pointer must not be used
    // afterwards.
    QPointer<QWidget> alive(chart);
    chart->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return chart->isActiveWindow(); }));
    QTest::keyClick(chart, Qt::Key_Escape);
    EXPECT_TRUE(ProcessEventsUntil([&] { return alive.isNull(); }));
}

// Compares the first column and gives -1 if no row has the name.
int RowOf(const CListCtrl& list, const char* name)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, 0) == name) return row;
    }
    return -1;
}

}  // namespace

TEST(SkillChart, F2ShowsThePlayersSessionsAndEscapeClosesIt)
{
    MainWindowFixture window;
    InsertSessions(window.database());
    window.Run([](CFragoraDlg& dlg) {
        PressF2(dlg);
        QWidget* chart = OpenedChart(dlg);
        ASSERT_NE(chart, nullptr);
        const ShownChart shown = ReadChart(chart);
        EXPECT_EQ(shown.windowTitle, "Skill over time - Major");
        EXPECT_EQ(shown.title, "Major, all time, per session");
        // A session is labelled with the time of its first kill: the one that runs over midnight
        // appears as 02.03.2024 23:59.
        EXPECT_EQ(shown.labels,
                  QStringList({"01.03.2024 20:00", "02.03.2024 23:59", "03.03.2024 10:00"}));
        EXPECT_EQ(shown.kills, std::vector<int>({3, 1, 0}));
        EXPECT_EQ(shown.deaths, std::vector<int>({1, 1, 1}));
        // Skill is the share of kills in kills and deaths together: 3 of 4 is 75, 1 of 2 is 50 and
        // 0 of 1 is 0.
        EXPECT_EQ(shown.skill, std::vector<double>({75, 50, 0}));
        EXPECT_EQ(dlg.m_progress.GetWindowText(), "Ready");

        // A screen reader hears the chart's name and finds its numbers as a table.
        auto* picture = chart->findChild<QChartView*>();
        ASSERT_NE(picture, nullptr);
        // The name comes from the accessibility interface, the way a screen reader asks for it,
        // and equals the chart's title.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(picture)->text(QAccessible::Name),
                  "Major, all time, per session");
        auto* table = chart->findChild<QTableWidget*>("trend_chart_table");
        ASSERT_NE(table, nullptr);
        QAccessibleTableInterface* cells =
            QAccessible::queryAccessibleInterface(table)->tableInterface();
        ASSERT_NE(cells, nullptr);
        // The counts are asserted before any cell is fetched, since the loop below uses the cell
        // pointers unchecked.
        ASSERT_EQ(cells->rowCount(), 3);
        ASSERT_EQ(cells->columnCount(), 4);
        QStringList headings, first;
        for (int column = 0; column < 4; ++column) {
            headings << cells->columnDescription(column);
            first << cells->cellAt(0, column)->text(QAccessible::Name);
        }
        EXPECT_EQ(headings, QStringList({"Session", "Kills", "Deaths", "Skill %"}));
        EXPECT_EQ(first, QStringList({"01.03.2024 20:00", "3", "1", "75.0"}));

        // Resting the mouse on the first session's kills bar shows its numbers.
        auto* view = chart->findChild<QChartView*>();
        ASSERT_NE(view, nullptr);
        ProcessEventsUntil([&] { return view->isVisible(); });
        const QPointF value(-0.15,
                            1);  // inside the first bar (3 kills), left of the point's centre
        // The value is turned into a place on the chart and then into a viewport pixel, because
        // the mouse events go to the viewport.
        const QPoint bar = view->mapFromScene(view->chart()->mapToPosition(value, nullptr));
        QTest::mouseMove(view->viewport(), bar);
        ProcessEventsUntil([] { return QToolTip::isVisible(); });
        const QString numbers = "01.03.2024 20:00\nKills 3, deaths 1\nSkill 75.0 %";
        EXPECT_EQ(QToolTip::text(), numbers);
        // The mouse comes to rest: the numbers stay (a tip is hidden 300 ms after the
        // request to hide it).
        QHelpEvent rest(QEvent::ToolTip, bar, view->viewport()->mapToGlobal(bar));
        // The tooltip event is sent by hand instead of waiting for the system to notice that the
        // mouse rests.
        QCoreApplication::sendEvent(view->viewport(), &rest);
        // The wait is twice the hiding delay, so a tip that had been told to hide would be gone by
        // now.
        QTest::qWait(600);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), numbers);
        CloseWithEscape(chart);
    });
}

TEST(SkillChart, RowMenusShowOneWeaponOrThePlayerAgainstOneEnemy)
{
    MainWindowFixture window;
    InsertSessions(window.database());
    window.Run([](CFragoraDlg& dlg) {
        // The row is looked up by name, so the test does not depend on how the list is sorted.
        const int ak = RowOf(dlg.m_listWeapons, "Ak-74");
        ChooseFromMenu(dlg, IDC_WEAPONS, RowPoint(dlg, IDC_WEAPONS, ak), ID_SKILL_CHART);
        QWidget* weaponChart = OpenedChart(dlg);
        ASSERT_NE(weaponChart, nullptr);
        ShownChart shown = ReadChart(weaponChart);
        EXPECT_EQ(shown.title, "Major with Ak-74, all time, per session");
        // With the Ak-74 Major has 2 kills and 1 death in the first session. In the second only
        // his kill counts, as Bob answered with the Barrett. In the third he is killed by Ann.
        EXPECT_EQ(shown.kills, std::vector<int>({2, 1, 0}));
        EXPECT_EQ(shown.deaths, std::vector<int>({1, 0, 1}));
        // The old chart is deleted at once, because the next search by object name could otherwise
        // find it again.
        delete weaponChart;

        Click(dlg, IDC_MODE_ENEMIES);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        const int bob = RowOf(dlg.m_listEnemies, "Bob");
        ASSERT_GE(bob, 0);
        ChooseFromMenu(dlg, IDC_ENEMIES, RowPoint(dlg, IDC_ENEMIES, bob), ID_SKILL_CHART);
        QWidget* pairChart = OpenedChart(dlg);
        ASSERT_NE(pairChart, nullptr);
        shown = ReadChart(pairChart);
        EXPECT_EQ(shown.title, "Major against Bob, all time, per session");
        // The third session has no fight with Bob, so it is left out and the chart has two
        // entries, not a third one with zeros.
        EXPECT_EQ(shown.kills, std::vector<int>({2, 1}));
        EXPECT_EQ(shown.deaths, std::vector<int>({1, 1}));
        delete pairChart;

        // F2 charts what the menu item beside it charts for the selected row.
        Click(dlg, IDC_MODE_WEAPONS);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // The row is selected once the weapon list is filled again, since F2 goes by the
        // selection.
        dlg.m_listWeapons.SetItemState(RowOf(dlg.m_listWeapons, "Ak-74"), LVIS_SELECTED,
                                       LVIS_SELECTED);
        PressF2(dlg);
        QWidget* keyChart = OpenedChart(dlg);
        ASSERT_NE(keyChart, nullptr);
        EXPECT_EQ(ReadChart(keyChart).title, "Major with Ak-74, all time, per session");
    });
}

TEST(SkillChart, ARangeWithoutKillsSaysSoInsteadOfAnEmptyFrame)
{
    MainWindowFixture window;
    InsertSessions(window.database());
    window.Run([](CFragoraDlg& dlg) {
        // The window opens with the last 31 days: long after these kills.
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        PressF2(dlg);
        QWidget* chart = OpenedChart(dlg);
        ASSERT_NE(chart, nullptr);
        const ShownChart shown = ReadChart(chart);
        EXPECT_EQ(shown.emptyText, "No kills in the range.");
        // The chart view is absent altogether, not just empty.
        EXPECT_EQ(chart->findChild<QChartView*>(), nullptr);
    });
}

TEST(SkillChart, NeedsAWinner)
{
    MainWindowFixture window;
    InsertSessions(window.database());
    window.Run([](CFragoraDlg& dlg) {
        // The winner filter is on at the start, so this click turns it off and leaves the chart
        // without a player.
        Click(dlg, IDC_FILTER_WINNER);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // Message boxes shown so far are dropped, so that the count below covers F2 alone.
        TakeShownMessageBoxes();
        SetNextMessageBoxAnswer(IDOK);
        PressF2(dlg);
        // Nothing has to be waited for: the box is shown and answered while the key press is being
        // handled.
        const auto shown = TakeShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1U);
        EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONINFORMATION));
        // The refusal comes before any run is started.
        EXPECT_TRUE(dlg.IsIdle());
        EXPECT_EQ(ChartWindow(dlg), nullptr);
    });
}

TEST(SkillChart, ItsMenuCopiesThePictureAndExportsAPng)
{
    MainWindowFixture window;
    InsertSessions(window.database());
    TempDir target;
    const std::string file = target.file("chart.png");
    window.Run([&](CFragoraDlg& dlg) {
        PressF2(dlg);
        QWidget* chart = OpenedChart(dlg);
        ASSERT_NE(chart, nullptr);
        const QPoint middle = chart->rect().center();
        // With the clipboard emptied first, an image found later can only come from the menu.
        QGuiApplication::clipboard()->clear();
        // The choice is queued before the event that opens the menu. Here 1 copies the picture; 2,
        // further down, exports it.
        SetNextMenuChoice(1);
        QContextMenuEvent copy(QContextMenuEvent::Keyboard, middle, chart->mapToGlobal(middle));
        QCoreApplication::sendEvent(chart, &copy);
        EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());

        // Earlier save dialogs are dropped, so that entry 0 below is the one opened by this
        // export.
        TakeSaveFileDialogs();
        SetNextMenuChoice(2);
        SetNextSaveFile(CString(file));
        QContextMenuEvent save(QContextMenuEvent::Mouse, middle, chart->mapToGlobal(middle));
        QCoreApplication::sendEvent(chart, &save);
        // Only the 12 characters of "skill-Major-" are compared; what follows in the proposed name
        // is left open.
        EXPECT_EQ(TakeSaveFileDialogs().at(0).proposedName.Left(12).str(), "skill-Major-");
        // The first 8 bytes of a PNG file are its fixed signature, so this shows that a real PNG
        // was written, not just a file of that name.
        EXPECT_EQ(TempDir::read(file).substr(0, 8), "\x89PNG\r\n\x1A\n");
    });
}
