// The main window's handlers: what starts a run, what a busy window ignores.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <set>

#include "platform/profile_file.h"
#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"

namespace {

// Major killed Bob three times and was killed by him once: Bob is Major's top enemy.
void InsertDuel(TestDatabase& database)
{
    // Each row is date, time, winner, loser and weapon. Per weapon this gives Major 2 to 1 with
    // the Ak-74 and 1 to 0 with the Barrett; the tests on row order and cell texts rest on these
    // counts, so a changed row here moves their expected values too.
    database.InsertKills({{20240101, 120000, "Major", "Bob", "Ak-74"},
                          {20240101, 120100, "Major", "Bob", "Ak-74"},
                          {20240101, 120200, "Major", "Bob", "Barrett"},
                          {20240101, 120300, "Bob", "Major", "Ak-74"}});
}

// The cast is unchecked, so the id has to be that of a button: a check box, a radio button or a
// push button. The result is meant to be compared with BST_CHECKED and BST_UNCHECKED.
int Check(CFragoraDlg& dlg, int id)
{
    return static_cast<CButton*>(dlg.GetDlgItem(id))->GetCheck();
}

// `where` is in viewport coordinates. An item view gets its mouse events through the viewport, so
// a click sent to the view itself would not be hit-tested against the rows.
void DoubleClickEnemyList(CFragoraDlg& dlg, QPoint where)
{
    auto* view = Control<QTreeWidget>(dlg, IDC_ENEMIES);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, where);
}

// The list must hold a row before this is called, which ShowTopEnemies sees to. The rectangle is
// already in viewport coordinates, as DoubleClickEnemyList expects.
QPoint FirstRow(CFragoraDlg& dlg)
{
    auto* view = Control<QTreeWidget>(dlg, IDC_ENEMIES);
    return view->visualItemRect(view->topLevelItem(0)).center();
}

// Five pixels above the lower edge is blank only while the rows do not fill the list; InsertDuel
// gives a single enemy, so there is room.
QPoint BelowTheRows(CFragoraDlg& dlg)
{
    auto* view = Control<QTreeWidget>(dlg, IDC_ENEMIES);
    return QPoint(10, view->viewport()->height() - 5);
}

// The list is filled by the run that the click starts, hence the wait before rows are counted. A
// failed ASSERT leaves only this helper; the calling test goes on.
void ShowTopEnemies(CFragoraDlg& dlg)
{
    Click(dlg, IDC_MODE_ENEMIES);
    ASSERT_TRUE(WaitUntilIdle(dlg));
    ASSERT_GE(dlg.m_listEnemies.GetItemCount(), 1);
}

}  // namespace

TEST(FragoraDlgHandlers, TopEnemiesKeepTheWinnerFilterOn)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        // The winner filter is on at the start, so this click takes the tick away. The member
        // follows at once, but the box's enabled state is read only after the run, because a run
        // disables controls by itself.
        Click(dlg, IDC_FILTER_WINNER);
        EXPECT_FALSE(dlg.m_bFilterWinner);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_FALSE(ControlWidget(dlg, IDC_WINNER)->isEnabled());

        // The filter was unticked above, and choosing this view has to tick it again: member,
        // check box and visible list all change within the click, before the run has ended.
        Click(dlg, IDC_MODE_ENEMIES);
        EXPECT_TRUE(dlg.m_bFilterWinner);
        EXPECT_EQ(Check(dlg, IDC_FILTER_WINNER), BST_CHECKED);
        EXPECT_TRUE(dlg.m_listEnemies.IsWindowVisible());
        EXPECT_FALSE(dlg.m_listWeapons.IsWindowVisible());
        EXPECT_FALSE(dlg.m_listTotal.IsWindowVisible());
        EXPECT_EQ(dlg.m_pFocusAfter, &dlg.m_cbWinner);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // In this view the loser filter stays disabled even when the window is idle. The Tab order
        // test below relies on the same rule when it leaves that box out.
        EXPECT_FALSE(ControlWidget(dlg, IDC_FILTER_LOSER)->isEnabled());

        // Unticking is undone at once and starts nothing.
        Click(dlg, IDC_FILTER_WINNER);
        EXPECT_EQ(Check(dlg, IDC_FILTER_WINNER), BST_CHECKED);
        EXPECT_TRUE(dlg.m_bFilterWinner);
        // Checked without waiting: a run started by the click would still be counted here, since
        // its worker needs this thread's events to finish.
        EXPECT_TRUE(dlg.IsIdle());

        // Going back does not restore the earlier untick. The filter was off, was forced on by the
        // enemies view, and stays on.
        Click(dlg, IDC_MODE_WEAPONS);
        EXPECT_EQ(dlg.m_pFocusAfter, &dlg.m_cbLoser);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(Check(dlg, IDC_FILTER_WINNER), BST_CHECKED);
        EXPECT_TRUE(dlg.m_listWeapons.IsWindowVisible());
        EXPECT_FALSE(dlg.m_listEnemies.IsWindowVisible());
    });
}

TEST(FragoraDlgHandlers, ABusyWindowIgnoresEnterPickersDoubleClicksAndClosing)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        ShowTopEnemies(dlg);
        // The row is selected first so that a double click has something to act on. Without a
        // selection, an unchanged window would not show that being busy was the cause.
        dlg.m_listEnemies.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        dlg.m_listEnemies.SetSelectionMark(0);
        const CString loserBefore = dlg.m_cbLoser.GetWindowText();
        auto* from = Control<QDateTimeEdit>(dlg, IDC_TIME_FROM);
        // A value three days away from the current one, so the picker really changes when it is
        // set during the run.
        const QDateTime changed = from->dateTime().addDays(-3);

        // The worker cannot get past its first call on this thread until events run
        // again, so the window stays busy throughout.
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_EQ(dlg.RunningWorkers(), 1);
        PressKey(dlg, Qt::Key_Return);
        from->setDateTime(changed);
        DoubleClickEnemyList(dlg, FirstRow(dlg));
        PressKey(dlg, Qt::Key_Escape);
        dlg.GetWidget()->close();
        // The count is still one: neither Enter, the picker nor the double click has started a
        // second run beside the first.
        EXPECT_EQ(dlg.RunningWorkers(), 1);
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(dlg.m_cbLoser.GetWindowText(), loserBefore);
        // A double click that got through would have switched to the weapon view and put the
        // enemy's name into the loser box.
        EXPECT_EQ(Check(dlg, IDC_MODE_ENEMIES), BST_CHECKED);

        ASSERT_TRUE(WaitUntilIdle(dlg));
        // Looked at again after the run, because a close request that was only postponed would
        // take effect now.
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(from->dateTime(), changed) << "the picker keeps the change for the next exchange";
        // The change was not acted on while busy, yet the control holds it. TRUE copies from the
        // controls into the members, so m_timeFrom now gets the date set three days back.
        dlg.UpdateData(TRUE);
        EXPECT_EQ(dlg.m_timeFrom.GetTime(), changed.toSecsSinceEpoch());
    });
}

TEST(FragoraDlgHandlers, DoubleClickOnAnEnemyShowsTheWeaponsAgainstHim)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        ShowTopEnemies(dlg);
        // A freshly filled list has no selected row, which Qt's current row must not be confused
        // with; the next steps pull the two apart.
        ASSERT_EQ(dlg.m_listEnemies.GetSelectionMark(), -1);
        // A key that selects nothing does not choose the current row either.
        auto* view = Control<QTreeWidget>(dlg, IDC_ENEMIES);
        // NoUpdate makes the row current but leaves the selection alone. If the handler went by
        // the current row, the double click on blank space below would wrongly open Bob's weapons.
        view->setCurrentItem(view->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        QTest::keyClick(view, Qt::Key_X);
        DoubleClickEnemyList(dlg, BelowTheRows(dlg));
        EXPECT_TRUE(dlg.IsIdle());
        EXPECT_EQ(Check(dlg, IDC_MODE_ENEMIES), BST_CHECKED);

        // The switch is made within the double click: name, mode, filter and visible list are
        // right before the run ends. Only the loser box's enabled state has to wait for the idle
        // window.
        DoubleClickEnemyList(dlg, FirstRow(dlg));
        EXPECT_EQ(dlg.m_cbLoser.GetWindowText(), "Bob");
        EXPECT_EQ(Check(dlg, IDC_MODE_WEAPONS), BST_CHECKED);
        EXPECT_EQ(Check(dlg, IDC_MODE_ENEMIES), BST_UNCHECKED);
        EXPECT_EQ(Check(dlg, IDC_FILTER_LOSER), BST_CHECKED);
        EXPECT_TRUE(dlg.m_bFilterLoser);
        EXPECT_TRUE(dlg.m_listWeapons.IsWindowVisible());
        EXPECT_FALSE(dlg.m_listEnemies.IsWindowVisible());
        EXPECT_EQ(dlg.m_pFocusAfter, &dlg.m_cbLoser);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_TRUE(ControlWidget(dlg, IDC_LOSER)->isEnabled());
    });
}

TEST(FragoraDlgHandlers, PickerChangesByTheUserRefreshOnceTheyRestAndThoseOfTheProgramDoNot)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        // Switching the filter on is what makes the pickers usable, so the changes below come
        // after this run.
        Click(dlg, IDC_FILTER_TIME);
        EXPECT_EQ(dlg.m_pFocusAfter, dlg.GetDlgItem(IDC_TIME_FROM));
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_TRUE(ControlWidget(dlg, IDC_TIME_TO)->isEnabled());

        // 86400 seconds are one day. FALSE copies the members into the controls, so the picker's
        // value changes here by the program's hand, which must not be taken for the user's.
        dlg.m_timeTo = dlg.m_timeTo + 86400;
        dlg.UpdateData(FALSE);
        EXPECT_EQ(dlg.RunningWorkers(), 0);

        auto* to = Control<QDateTimeEdit>(dlg, IDC_TIME_TO);
        // Read after the program's change, so `changed` lies two days after the original end and
        // differs from what m_timeTo holds.
        const QDateTime changed = to->dateTime().addDays(1);
        to->setDateTime(changed);
        // The picker lets the input rest before it tells the window, so no run can be expected at
        // once. The member reaching the new value is the sign that the handler ran.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return dlg.m_timeTo.GetTime() == changed.toSecsSinceEpoch(); }));
        EXPECT_EQ(dlg.m_pFocusAfter, dlg.GetDlgItem(IDC_TIME_TO));
        ASSERT_TRUE(WaitUntilIdle(dlg));

        // Quick key presses all count; the run follows the final value.
        auto* from = Control<QDateTimeEdit>(dlg, IDC_TIME_FROM);
        const QDateTime start = from->dateTime();
        // The arrow key steps the current section; with the day chosen, each press moves the date
        // by one day.
        from->setCurrentSection(QDateTimeEdit::DaySection);
        for (int press = 0; press < 3; ++press) QTest::keyClick(from, Qt::Key_Down);
        EXPECT_EQ(from->dateTime(), start.addDays(-3));
        // Waits for start minus three days, not for any change: a handler that ran after the first
        // press would leave the member at minus one.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return dlg.m_timeFrom.GetTime() == start.addDays(-3).toSecsSinceEpoch(); }));
        EXPECT_EQ(dlg.m_pFocusAfter, dlg.GetDlgItem(IDC_TIME_FROM));
        ASSERT_TRUE(WaitUntilIdle(dlg));
    });
}

TEST(FragoraDlgHandlers, EnterTakesTheTypedWinnerWhileIdle)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // The focus target must be something else beforehand, or the check after Enter would pass
        // without Enter having set it.
        ASSERT_NE(dlg.m_pFocusAfter, &dlg.m_cbWinner);
        dlg.m_cbWinner.SetWindowText("bo");
        PressKey(dlg, Qt::Key_Return);
        // Counted before events run again, so the worker that Enter started cannot have finished
        // yet.
        EXPECT_EQ(dlg.RunningWorkers(), 1);
        EXPECT_EQ(dlg.m_pFocusAfter, &dlg.m_cbWinner);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_TRUE(dlg.IsWindowVisible()) << "Enter never closes the window";
    });
}

TEST(FragoraDlgHandlers, ImportTurnsIntoAbortAndASecondClickDisablesIt)
{
    MainWindowFixture window;
    window.Run([](CFragoraDlg& dlg) {
        // One button serves both purposes; the test keeps this pointer and follows its text and
        // enabled state through the import.
        CWnd* import = dlg.GetDlgItem(IDC_IMPORT);
        Click(dlg, IDC_IMPORT);
        // The caption changes within the click. The button stays enabled so that it can take the
        // abort, while Quit and Options are shut off for the run.
        EXPECT_EQ(import->GetWindowText(), "&Abort");
        EXPECT_TRUE(import->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDCANCEL)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_OPTIONS)->IsWindowEnabled());

        // The second click only raises the flag and disables the button. The worker is still
        // counted below, so the import ends by itself later rather than inside this click.
        Click(dlg, IDC_IMPORT);
        EXPECT_TRUE(dlg.m_bAbort);
        EXPECT_FALSE(import->IsWindowEnabled());
        EXPECT_EQ(dlg.RunningWorkers(), 1);

        // No kill log in the game directory: the run ends at once.
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // The end of the run undoes everything the two clicks changed. The flag matters most for
        // the next import, which would otherwise start with an abort already asked for.
        EXPECT_EQ(import->GetWindowText(), "&Import");
        EXPECT_TRUE(import->IsWindowEnabled());
        EXPECT_FALSE(dlg.m_bAbort);
    });
}

namespace {

// The control a focused widget belongs to (a combo box's field is its own widget).
int FocusedControl()
{
    // Starts at the focused widget and climbs to the nearest one with an id, so a combo box's line
    // edit gives the combo box. Without a focus, or without an id on the way up, the result is 0.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        const QVariant id = w->property("fragora_id");
        if (id.isValid()) return id.toInt();
    }
    return 0;
}

// The controls the focus reaches with `steps` presses of `key`.
std::vector<int> TabWalk(Qt::Key key, size_t steps)
{
    // The focused widget is asked for anew at each step, since the previous press has moved the
    // focus. Something must have the focus throughout, because the key is sent straight to it.
    std::vector<int> reached;
    while (reached.size() < steps) {
        QTest::keyClick(QApplication::focusWidget(), key);
        reached.push_back(FocusedControl());
    }
    return reached;
}

}  // namespace

TEST(FragoraDlgHandlers, TabAndShiftTabReachEveryEnabledControlInTemplateOrder)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        // With the time filter off the pickers would be disabled and Tab would pass them by.
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        QWidget* top = dlg.GetWidget();
        top->activateWindow();
        // Without an active window QApplication::focusWidget() gives null, and TabWalk would have
        // nowhere to send its keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));

        // The modes are reached by their mnemonics; the one-row total list takes
        // no focus, the weapon and enemy lists do.
        const struct {
            // Each order begins with the control after the time box and ends with the time box
            // itself, so it is one full round. The loser box is in neither, and the enemies view
            // also lacks its check box.
            int mode;
            std::vector<int> order;
        } cases[] = {
            {IDC_MODE_WEAPONS,
             {IDC_TIME_FROM, IDC_TIME_TO, IDC_WEAPONS, IDC_IMPORT, IDC_REPLAY, IDC_OPTIONS,
              IDCANCEL, IDC_FILTER_WINNER, IDC_WINNER, IDC_FILTER_LOSER, IDC_FILTER_TIME}},
            {IDC_MODE_ENEMIES,
             {IDC_TIME_FROM, IDC_TIME_TO, IDC_ENEMIES, IDC_IMPORT, IDC_REPLAY, IDC_OPTIONS,
              IDCANCEL, IDC_FILTER_WINNER, IDC_WINNER, IDC_FILTER_TIME}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.mode);
            Click(dlg, c.mode);
            ASSERT_TRUE(WaitUntilIdle(dlg));
            // Both walks count from the time box, so the focus is put there whatever control the
            // run left it on.
            ControlWidget(dlg, IDC_FILTER_TIME)->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(FocusedControl(), IDC_FILTER_TIME);
            EXPECT_EQ(TabWalk(Qt::Key_Tab, c.order.size()), c.order);
            // The forward walk ends on the time box, and the way back starts there. For an order
            // A, B, T the reversed list is T, B, A; skipping the leading T and adding it at the
            // end gives B, A, T, again a full round.
            std::vector<int> back(c.order.rbegin() + 1, c.order.rend());
            back.push_back(IDC_FILTER_TIME);
            EXPECT_EQ(TabWalk(Qt::Key_Backtab, back.size()), back);
        }
    });
}

TEST(FragoraDlgHandlers, KeysDoWhatTheMouseDoes)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        QWidget* top = dlg.GetWidget();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));

        // Shift+F10 opens a list's menu as the menu key does, for the row chosen by
        // the keys (the focus comes to the first row, Space selects it).
        for (int list : {IDC_WEAPONS, IDC_ENEMIES}) {
            SCOPED_TRACE(list);
            // The list must be the visible one and filled before it can take the focus and have a
            // row selected.
            Click(dlg, list == IDC_WEAPONS ? IDC_MODE_WEAPONS : IDC_MODE_ENEMIES);
            ASSERT_TRUE(WaitUntilIdle(dlg));
            QWidget* view = ControlWidget(dlg, list);
            view->setFocus(Qt::TabFocusReason);
            QTest::keyClick(view, Qt::Key_Space);
            // The menu works on the selected row, so Space has to have set the selection mark, not
            // just moved the focus.
            EXPECT_EQ(static_cast<CListCtrl*>(dlg.GetDlgItem(list))->GetSelectionMark(), 0);
            // Throws away menus recorded earlier; otherwise the count of one below could include a
            // menu from before this key press.
            TakeShownMenus();
            SetNextMenuChoice(0);
            QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
            EXPECT_EQ(TakeShownMenus().size(), 1U);
        }

        // Enter on an enemy row does what a double click does.
        QTest::keyClick(ControlWidget(dlg, IDC_ENEMIES), Qt::Key_Return);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_TRUE(dlg.m_listWeapons.IsWindowVisible());
        EXPECT_EQ(Check(dlg, IDC_FILTER_LOSER), BST_CHECKED);
        EXPECT_EQ(dlg.m_cbLoser.GetWindowText(), "Bob");

        // Alt+Down and F4 drop a picker's calendar down; Escape closes it and
        // leaves the window open.
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        auto* picker = Control<QDateTimeEdit>(dlg, IDC_TIME_FROM);
        // Kept to show that opening the calendar and leaving it by Escape does not alter the date.
        const QDateTime before = picker->dateTime();
        for (const auto& [key, modifier] :
             {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
            SCOPED_TRACE(key);
            picker->setFocus(Qt::TabFocusReason);
            QTest::keyClick(picker, key, modifier);
            QWidget* calendar = picker->calendarWidget();
            // The calendar may appear only after events have run. Escape sent before that would
            // not be closing an open popup.
            ASSERT_TRUE(ProcessEventsUntil([&] { return calendar->isVisible(); }));
            QTest::keyClick(calendar, Qt::Key_Escape);
            ASSERT_TRUE(ProcessEventsUntil([&] { return !calendar->isVisible(); }));
            EXPECT_EQ(picker->dateTime(), before);
        }
        EXPECT_TRUE(dlg.IsWindowVisible());
    });
}

TEST(FragoraDlgHandlers, TheNextStartShowsTheLastViewAndTheTimeMenuOffersQuickRanges)
{
    MainWindowFixture window;
    // Kills of today, inside every quick range.
    const int today = std::stoi(CTime::GetCurrentTime().Format("%Y%m%d").str());
    // Times are numbers of the form HHMMSS: 100 is 00:01:00 and 200 is 00:02:00. Two different
    // losers make the choice of Bob a real one.
    window.database().InsertKills(
        {{today, 100, "Major", "Bob", "Ak-74"}, {today, 200, "Major", "Cid", "Ak-74"}});
    // Declared outside the first run so that the second can compare its restored range with them.
    CTime from, to;
    // Both runs use one fixture, so what the first window leaves behind when it ends is there for
    // the second to read.
    window.Run([&](CFragoraDlg& dlg) {
        Click(dlg, IDC_FILTER_LOSER);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        auto* loser = Control<QComboBox>(dlg, IDC_LOSER);
        loser->setCurrentIndex(loser->findText("Bob"));
        // Last 7 days from the "Time" box's menu, opened by the keyboard.
        ControlWidget(dlg, IDC_FILTER_TIME)->setFocus();
        // The answer is set before the key is pressed, as the menu opens while the key is handled.
        // 2 takes the second entry, 3 the third.
        SetNextMenuChoice(2);
        QTest::keyClick(ControlWidget(dlg, IDC_FILTER_TIME), Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_TRUE(dlg.m_bFilterTime);
        const CTime now = CTime::GetCurrentTime();
        // The format string fills in only the date; 235959 is plain text in it. The range thus
        // ends with the last second of today, not with the current time.
        EXPECT_EQ(dlg.m_timeTo.Format("%Y%m%d %H%M%S"), now.Format("%Y%m%d 235959"));
        EXPECT_EQ(dlg.m_timeFrom.Format("%H%M%S"), "000000");
        // Seven days of 24 hours from midnight to 23:59:59 are 604799 seconds, which alone would
        // divide down to 6. With 3600 added, 608399 / 86400 gives 7.
        EXPECT_EQ((dlg.m_timeTo.GetTime() - dlg.m_timeFrom.GetTime() + 3600) / 86400, 7);
        from = dlg.m_timeFrom;
        to = dlg.m_timeTo;
        // The view is changed last, so the first window ends in the enemies view and the second
        // has something other than the weapon list to restore.
        Click(dlg, IDC_MODE_ENEMIES);
        ASSERT_TRUE(WaitUntilIdle(dlg));
    });
    window.Run([&](CFragoraDlg& dlg) {
        EXPECT_TRUE(dlg.m_bFilterLoser);
        EXPECT_EQ(dlg.m_cbLoser.GetWindowText(), "Bob");
        EXPECT_TRUE(dlg.m_bFilterTime);
        EXPECT_EQ(dlg.m_timeFrom.GetTime(), from.GetTime());
        EXPECT_EQ(dlg.m_timeTo.GetTime(), to.GetTime());
        EXPECT_EQ(Check(dlg, IDC_MODE_ENEMIES), BST_CHECKED);
        EXPECT_TRUE(dlg.m_listEnemies.IsWindowVisible());
        EXPECT_FALSE(dlg.m_listWeapons.IsWindowVisible());
    });
}

TEST(FragoraDlgHandlers, TheNextStartShowsTheWindowWhereItWasWithTheWinnerChosen)
{
    MainWindowFixture window;
    // Bob appears as winner and as loser. His only victim is Cid, which is the single loser
    // expected at the next start.
    window.database().InsertKills(
        {{20240101, 120000, "Major", "Bob", "Ak-74"}, {20240101, 120100, "Bob", "Cid", "Ak-74"}});
    QRect placed;
    window.Run([&](CFragoraDlg& dlg) {
        auto* winner = Control<QComboBox>(dlg, IDC_WINNER);
        winner->setCurrentIndex(winner->findText("Bob"));
        // Choosing an entry from the code does not count as taking it here; Enter starts the run
        // for the chosen winner.
        PressKey(dlg, Qt::Key_Return);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        QWidget* top = dlg.GetWidget();
        // Left, top and height all change, so a restored window cannot be mistaken for one in its
        // default place.
        top->setGeometry(top->x() + 40, top->y() + 30, top->width(), top->height() - 50);
        // Read back instead of computed, because the platform or the window's size limits may
        // adjust what was asked for.
        placed = top->geometry();
    });
    window.Run([&](CFragoraDlg& dlg) {
        EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), "Bob");
        EXPECT_EQ(dlg.m_cbLoser.GetCount(), 1) << "Bob's victims";
        EXPECT_EQ(dlg.GetWidget()->geometry(), placed);
    });

    // A place off every screen (a screen since unplugged) comes back onto one.
    const std::string ini = window.database().folder().file("Fragora.INI");
    // Written between two runs: the saved place must be replaced before the next window reads it.
    // 5000 lies far to the right and -900 above the screen; the saved size is not touched.
    WritePrivateProfileString("VIEW", "WINDOW_LEFT", "5000", ini.c_str());
    WritePrivateProfileString("VIEW", "WINDOW_TOP", "-900", ini.c_str());
    window.Run([&](CFragoraDlg& dlg) {
        // The available geometry leaves out areas such as a task bar, and contains() asks for the
        // whole window, so a corner peeking onto the screen is not enough.
        const QRect free = dlg.GetWidget()->screen()->availableGeometry();
        EXPECT_TRUE(free.contains(dlg.GetWidget()->geometry()));
        // Only the position is corrected; the height from the first run has to survive the move.
        EXPECT_EQ(dlg.GetWidget()->height(), placed.height());
    });
}

// What a second start of the program asks of the first.
TEST(FragoraDlgHandlers, BroughtToTheFrontAMinimisedWindowIsShownAndActive)
{
    MainWindowFixture window;
    window.Run([](CFragoraDlg& dlg) {
        QWidget* top = dlg.GetWidget();
        top->showMinimized();
        // Minimising may take effect only once events run. Going on earlier could test a window
        // that was never minimised.
        ASSERT_TRUE(ProcessEventsUntil([&] { return top->isMinimized(); }));
        dlg.SetForegroundWindow();
        // Restoring is expected within the call, while activation depends on the window system and
        // is therefore waited for.
        EXPECT_FALSE(top->isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(top));
    });
}

// The newest session is the one played last, whatever the order of the import; its
// kills are the only ones the range holds.
TEST(FragoraDlgHandlers, LastSessionFromThePickersMenuShowsTheKillsOfTheSessionPlayedLast)
{
    MainWindowFixture window;
    window.Run([&](CFragoraDlg& dlg) {
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // The database has no session yet, so the third entry has no range to set: the window
        // reports this in its status text and leaves the time filter off.
        SetNextMenuChoice(3);
        ControlWidget(dlg, IDC_FILTER_TIME)->setFocus();
        QTest::keyClick(ControlWidget(dlg, IDC_FILTER_TIME), Qt::Key_F10, Qt::ShiftModifier);
        const auto menus = TakeShownMenus();
        ASSERT_EQ(menus.size(), 1U);
        EXPECT_EQ(menus[0], (std::vector<CString>{"&Today", "Last &7 days", "Last &session"}));
        EXPECT_EQ(dlg.m_progress.GetWindowText(), "No play session in the database yet");
        EXPECT_FALSE(dlg.m_bFilterTime);
    });

    // The last number is the session id. Session 2 was played a day before session 1, so picking
    // the highest id would give the wrong one, as would the last row inserted.
    window.database().InsertKills({{20240302, 210010, "Major", "Bob", "Ak-74", 1},
                                   {20240302, 213040, "Major", "Cid", "Ak-74", 1},
                                   {20240301, 200000, "Major", "Bob", "Barrett", 2}});
    window.database().Exec(
        "INSERT INTO session (id, from_date, from_time, to_date, to_time) "
        "VALUES (1, 20240302, 210005, 20240302, 213045)");
    window.database().Exec(
        "INSERT INTO session (id, from_date, from_time, to_date, to_time) "
        "VALUES (2, 20240301, 195900, 20240301, 200100)");
    window.Run([&](CFragoraDlg& dlg) {
        // The pickers take part once the time filter is on.
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // Set again because this is a new menu; this time it is opened from a picker and has to
        // offer the same choice as from the time box.
        SetNextMenuChoice(3);
        ControlWidget(dlg, IDC_TIME_FROM)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_TRUE(dlg.m_bFilterTime);
        // The bounds go to full minutes outwards: 21:00:05 becomes 21:00 and 21:30:45 becomes
        // 21:31. An end cut down to 21:30 would lose the kill at 21:30:40.
        EXPECT_EQ(dlg.m_timeFrom.Format("%Y%m%d %H%M"), "20240302 2100");
        EXPECT_EQ(dlg.m_timeTo.Format("%Y%m%d %H%M"), "20240302 2131");
        EXPECT_EQ(Control<QDateTimeEdit>(dlg, IDC_TIME_TO)->text(), "02.03.2024 21:31");
        // Kills per weapon: only those of session 1 count.
        std::set<std::string> kills;
        // Each row becomes weapon and winner count in one string. A set is used because the order
        // of the rows does not matter here.
        for (int row = 0; row < dlg.m_listWeapons.GetItemCount(); ++row)
            kills.insert((dlg.m_listWeapons.GetItemText(row, 0) + " " +
                          dlg.m_listWeapons.GetItemText(row, 1))
                             .str());
        // Both Ak-74 kills belong to session 1. The Barrett's only kill is from the day before, so
        // the weapon is still listed but with 0.
        EXPECT_EQ(kills, (std::set<std::string>{"Ak-74 2", "Barrett 0"}));
    });
}

TEST(FragoraDlgHandlers, ATypedNicknameIsReadInsteadOfTheEntryChosenBefore)
{
    MainWindowFixture window;
    window.database().InsertKills({{20240101, 120000, "Anna", "Bob", "Ak-74"},
                                   {20240101, 120100, "viper", "Cid", "Ak-74"},
                                   {20240101, 120200, "viper", "Dan", "Ak-74"}});
    window.Run([](CFragoraDlg& dlg) {
        // "Viper" differs from the stored name only in case and must come back in the stored
        // spelling with both victims. "Nobody" matches no entry: the text stays as typed and the
        // loser list is empty.
        const struct {
            const char* typed;
            const char* winner;
            std::vector<std::string> losers;
        } cases[] = {
            {"Viper", "viper", {"Cid", "Dan"}},
            {"Nobody", "Nobody", {}},
        };
        auto* combo = Control<QComboBox>(dlg, IDC_WINNER);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Each case starts from a properly chosen entry, so that a leftover index would show
            // up as Anna's victim Bob in the loser list.
            combo->setCurrentIndex(combo->findText("Anna"));
            // Typing then replaces the old name instead of being added to it.
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), c.typed);
            // The typing itself has to drop the chosen entry, before Enter. As long as an index
            // remained, the run could read Anna instead of the text.
            EXPECT_EQ(dlg.m_cbWinner.GetCurSel(), CB_ERR);
            PressKey(dlg, Qt::Key_Return);
            ASSERT_TRUE(WaitUntilIdle(dlg));
            EXPECT_EQ(dlg.m_cbWinner.GetWindowText(), c.winner);
            std::vector<std::string> losers;
            for (int i = 0; i < dlg.m_cbLoser.GetCount(); ++i)
                losers.push_back(dlg.m_cbLoser.GetLBText(i).str());
            EXPECT_EQ(losers, c.losers);
        }
    });
}

namespace {

// Qt owns the returned interface and keeps it with the widget; callers use it without deleting it.
QAccessibleInterface* Accessible(CDialog& dlg, int id)
{
    return QAccessible::queryAccessibleInterface(ControlWidget(dlg, id));
}

}  // namespace

TEST(FragoraDlgHandlers, ScreenReadersHearTheListsColumnsAsTheEyeSeesThem)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        // The weapon list's sort keys are no columns of its table.
        QAccessibleTableInterface* weapons = Accessible(dlg, IDC_WEAPONS)->tableInterface();
        ASSERT_NE(weapons, nullptr);
        // Checked before the cells are read, since a sort key exposed as a sixth column would also
        // reach the screen reader.
        ASSERT_EQ(weapons->columnCount(), 5);
        QStringList headings;
        for (int column = 0; column < weapons->columnCount(); ++column)
            headings << weapons->columnDescription(column);
        EXPECT_EQ(headings, QStringList({"Weapon", "Winner", "Loser", "Suicides", "Skill"}));
        QStringList best;
        for (int column = 0; column < weapons->columnCount(); ++column)
            best << weapons->cellAt(0, column)->text(QAccessible::Name);
        // Major won the one Barrett kill and lost none, hence 100.0 and the first row. The Ak-74
        // has a loss against it and comes after.
        EXPECT_EQ(best, QStringList({"Barrett", "1", "0", "0", "100.0"}));
        // ...while the list still sorts by them: a click on Skill orders by skill.
        auto* view = Control<QTreeWidget>(dlg, IDC_WEAPONS);
        // Emitting the header's signal stands for the mouse click. Sections count from 0, so 4 is
        // Skill; the order turns round and the Ak-74 comes first.
        emit view->header()->sectionClicked(4);
        EXPECT_EQ(dlg.m_listWeapons.GetItemText(0, 0), "Ak-74");
    });
}

TEST(FragoraDlgHandlers, ScreenReadersNameEveryControlAndTheirActionsClick)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        // A check box and the field it governs share a name, and the captions come without their
        // mnemonic sign: "&Import" on the button is "Import" here.
        const std::pair<int, const char*> names[] = {
            {IDC_FILTER_WINNER, "Winner"},
            {IDC_WINNER, "Winner"},
            {IDC_FILTER_LOSER, "Loser"},
            {IDC_LOSER, "Loser"},
            {IDC_FILTER_TIME, "Time"},
            {IDC_TIME_FROM, "Time from"},
            {IDC_TIME_TO, "Time to"},
            {IDC_MODE_WEAPONS, "Weapon stats"},
            {IDC_MODE_ENEMIES, "Top enemies"},
            {IDC_WEAPONS, "Weapon statistics"},
            {IDC_ENEMIES, "Top enemies"},
            {IDC_TOTAL, "Total"},
            {IDC_IMPORT, "Import"},
            {IDC_REPLAY, "Replay"},
            {IDC_OPTIONS, "Options"},
            {IDCANCEL, "Quit"},
        };
        for (const auto& [id, name] : names) {
            EXPECT_EQ(Accessible(dlg, id)->text(QAccessible::Name), name) << id;
        }
        // The typed text belongs in the value. If it replaced the name, a screen reader would no
        // longer say which box this is.
        dlg.m_cbWinner.SetWindowText("Bob");
        EXPECT_EQ(Accessible(dlg, IDC_WINNER)->text(QAccessible::Name), "Winner");
        EXPECT_EQ(Accessible(dlg, IDC_WINNER)->text(QAccessible::Value), "Bob");
        // Puts Major back so that the runs below ask for his kills again.
        dlg.m_cbWinner.SetWindowText("Major");

        // Each action runs what a click runs.
        const auto act = [&](int id) {
            QAccessibleActionInterface* actions = Accessible(dlg, id)->actionInterface();
            ASSERT_NE(actions, nullptr);
            // The first action is taken as the main one: toggle for controls that can be checked,
            // press for plain buttons.
            const QString name = actions->actionNames().value(0);
            EXPECT_TRUE(name == QAccessibleActionInterface::toggleAction() ||
                        name == QAccessibleActionInterface::pressAction());
            actions->doAction(name);
            // The next action must find an idle window, as a busy one has its controls disabled.
            ASSERT_TRUE(WaitUntilIdle(dlg));
        };
        act(IDC_FILTER_TIME);
        EXPECT_TRUE(dlg.m_bFilterTime);
        EXPECT_TRUE(ControlWidget(dlg, IDC_TIME_FROM)->isEnabled());
        // The same action again switches the filter off, so it has to toggle and not merely set
        // the tick.
        act(IDC_FILTER_TIME);
        EXPECT_FALSE(dlg.m_bFilterTime);
        EXPECT_FALSE(ControlWidget(dlg, IDC_TIME_FROM)->isEnabled());
        act(IDC_FILTER_LOSER);
        EXPECT_TRUE(dlg.m_bFilterLoser);
        EXPECT_TRUE(ControlWidget(dlg, IDC_LOSER)->isEnabled());
        // The tick has to reach the accessible state as well as the member, or a screen reader
        // would announce the old state.
        EXPECT_TRUE(Accessible(dlg, IDC_FILTER_LOSER)->state().checked);

        act(IDC_MODE_ENEMIES);
        EXPECT_TRUE(dlg.m_listEnemies.IsWindowVisible());
        EXPECT_FALSE(dlg.m_listWeapons.IsWindowVisible());
        // Bob is the only player Major met, so there is one row.
        EXPECT_EQ(dlg.m_listEnemies.GetItemCount(), 1);
        EXPECT_TRUE(Accessible(dlg, IDC_MODE_ENEMIES)->state().checked);
        act(IDC_MODE_WEAPONS);
        EXPECT_TRUE(dlg.m_listWeapons.IsWindowVisible());

        act(IDC_IMPORT);  // no kill log: the run ends at once
        EXPECT_EQ(dlg.GetDlgItem(IDC_IMPORT)->GetWindowText(), "&Import");
        // The caption went to the abort text and back during the run; the accessible name must end
        // up as before, without the mnemonic sign.
        EXPECT_EQ(Accessible(dlg, IDC_IMPORT)->text(QAccessible::Name), "Import");
    });
}
