// The main window by keyboard and screen reader: what Escape does, dates typed
// or chosen in the calendar, where the focus stays while a run disables the
// controls, and what a screen reader hears of the progress and the status.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"

namespace {

// Major killed Bob three times and was killed by him once.
void InsertDuel(TestDatabase& database)
{
    database.InsertKills({{20240101, 120000, "Major", "Bob", "Ak-74"},
                          {20240101, 120100, "Major", "Bob", "Ak-74"},
                          {20240101, 120200, "Major", "Bob", "Barrett"},
                          {20240101, 120300, "Bob", "Major", "Ak-74"}});
}

void Activate(CFragoraDlg& dlg)
{
    QWidget* top = dlg.GetWidget();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
}

// The control a widget belongs to (a combo box's field is its own widget), or 0.
int ControlOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant id = w->property("fragora_id");
        if (id.isValid()) return id.toInt();
    }
    return 0;
}

int FocusedControl()
{
    return ControlOf(QApplication::focusWidget());
}

// The controls the focus comes to while it is recorded, in order.
class FocusTrail {
public:
    FocusTrail()
    {
        m_connection = QObject::connect(qApp, &QApplication::focusChanged,
                                        [this](QWidget*, QWidget* now) {
                                            if (now) m_controls.push_back(ControlOf(now));
                                        });
    }
    ~FocusTrail() { QObject::disconnect(m_connection); }
    std::vector<int> Take() { return std::exchange(m_controls, {}); }

private:
    QMetaObject::Connection m_connection;
    std::vector<int> m_controls;
};

// Longer than a picker waits for the keys to rest before it tells the window.
constexpr int kLongerThanThePickersPause = 700;

QDateTimeEdit* OpenCalendar(CFragoraDlg& dlg, int pickerId)
{
    auto* picker = Control<QDateTimeEdit>(dlg, pickerId);
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(ProcessEventsUntil([&] { return picker->calendarWidget()->isVisible(); }));
    return picker;
}

// A key pressed in the calendar, where the calendar's keyboard is.
void PressInCalendar(QDateTimeEdit* picker, Qt::Key key)
{
    QWidget* calendar = picker->calendarWidget();
    QWidget* target = calendar->focusWidget() ? calendar->focusWidget() : calendar;
    QTest::keyClick(target, key);
}

}  // namespace

TEST(FragoraDlgKeyboard, EscapeClosesPopupsButNeverTheWindowWhichCtrlQQuits)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    const INT_PTR result = window.Run([](CFragoraDlg& dlg) {
        Activate(dlg);
        EXPECT_EQ(FocusedControl(), IDC_WINNER) << "the window opens in the winner box";
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // A second Escape after a calendar closed, and Escape anywhere else.
        QDateTimeEdit* picker = OpenCalendar(dlg, IDC_TIME_FROM);
        PressInCalendar(picker, Qt::Key_Escape);
        ASSERT_TRUE(ProcessEventsUntil([&] { return !picker->calendarWidget()->isVisible(); }));
        for (int id : {IDC_TIME_FROM, IDC_WINNER, IDC_WEAPONS, IDC_IMPORT, IDC_MODE_WEAPONS}) {
            ControlWidget(dlg, id)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_TRUE(dlg.IsWindowVisible()) << id;
        }
        EXPECT_TRUE(dlg.IsIdle());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(dlg.IsWindowVisible());
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(FragoraDlgKeyboard, ACalendarsArrowsStayInItUntilEnterTakesTheDayOnce)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        Activate(dlg);
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        const CTime before = dlg.m_timeFrom;

        QDateTimeEdit* picker = OpenCalendar(dlg, IDC_TIME_FROM);
        PressInCalendar(picker, Qt::Key_Left);
        QTest::qWait(kLongerThanThePickersPause);
        EXPECT_TRUE(picker->calendarWidget()->isVisible()) << "one arrow closed the calendar";
        EXPECT_EQ(dlg.RunningWorkers(), 0);
        PressInCalendar(picker, Qt::Key_Left);
        PressInCalendar(picker, Qt::Key_Return);
        ASSERT_TRUE(ProcessEventsUntil([&] { return dlg.RunningWorkers() == 1; }));
        EXPECT_FALSE(picker->calendarWidget()->isVisible());
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(dlg.m_timeFrom.GetTime(), before.GetTime() - 2 * 86400);
        EXPECT_EQ(FocusedControl(), IDC_TIME_FROM);
        QTest::qWait(kLongerThanThePickersPause);
        EXPECT_EQ(dlg.RunningWorkers(), 0) << "the day was taken twice";

        // Escape puts the day back and counts nothing.
        picker = OpenCalendar(dlg, IDC_TIME_FROM);
        const QDateTime chosen = picker->dateTime();
        PressInCalendar(picker, Qt::Key_Left);
        PressInCalendar(picker, Qt::Key_Escape);
        ASSERT_TRUE(ProcessEventsUntil([&] { return !picker->calendarWidget()->isVisible(); }));
        QTest::qWait(kLongerThanThePickersPause);
        EXPECT_EQ(picker->dateTime(), chosen);
        EXPECT_EQ(dlg.RunningWorkers(), 0);
    });
}

TEST(FragoraDlgKeyboard, ATypedDateIsTakenOnceWithEnterOrWhenTheUserMovesOn)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        Activate(dlg);
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        const struct {
            Qt::Key finish;
            const char* day;
            int focusAfter;
        } cases[] = {
            {Qt::Key_Return, "03", IDC_TIME_FROM},
            {Qt::Key_Tab, "05", IDC_TIME_TO},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.day);
            auto* picker = Control<QDateTimeEdit>(dlg, IDC_TIME_FROM);
            picker->setFocus(Qt::TabFocusReason);
            FocusTrail trail;
            // Day and month typed over: each a date of its own on the way.
            picker->setSelectedSection(QDateTimeEdit::DaySection);
            QTest::keyClicks(picker, c.day);
            picker->setSelectedSection(QDateTimeEdit::MonthSection);
            QTest::keyClicks(picker, "01");
            QTest::qWait(kLongerThanThePickersPause);
            EXPECT_EQ(dlg.RunningWorkers(), 0) << "a part of the date was taken for a date";
            QTest::keyClick(picker, c.finish);
            EXPECT_EQ(dlg.RunningWorkers(), 1);
            ASSERT_TRUE(WaitUntilIdle(dlg));
            EXPECT_EQ(dlg.m_timeFrom.Format("%d.%m"), CString(c.day) + ".01");
            EXPECT_EQ(FocusedControl(), c.focusAfter);
            const std::vector<int> trailed = trail.Take();
            EXPECT_TRUE(std::all_of(trailed.begin(), trailed.end(),
                                    [&](int id) { return id == c.focusAfter; }))
                << "the focus went through other controls";
        }
    });
}

// A run disables the controls; the focus neither walks through the others nor
// ends anywhere but where the user had it.
TEST(FragoraDlgKeyboard, TheFocusStaysWhereTheUserPutItThroughARun)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        Activate(dlg);
        // The user puts the focus on `from`, does `action`, and the focus goes to
        // `to` (the control the action itself moves it to) and nowhere else.
        const auto expectFocus = [&](int from, int to, const std::function<void()>& action) {
            SCOPED_TRACE(from);
            ControlWidget(dlg, from)->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(FocusedControl(), from);
            FocusTrail trail;
            action();
            ASSERT_TRUE(WaitUntilIdle(dlg));
            EXPECT_EQ(FocusedControl(), to);
            for (int visited : trail.Take()) EXPECT_EQ(visited, to);
        };
        // Alt+W ticks "Winner" off and on.
        for (const BOOL after : {FALSE, TRUE}) {
            expectFocus(IDC_FILTER_WINNER, IDC_FILTER_WINNER, [&] {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
                ASSERT_TRUE(ProcessEventsUntil([&] { return dlg.m_bFilterWinner == after; }));
            });
        }
        // An arrow on the view switch chooses the other view and stays on it.
        expectFocus(IDC_MODE_WEAPONS, IDC_MODE_ENEMIES, [&] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            EXPECT_TRUE(dlg.m_listEnemies.IsWindowVisible());
        });
        // A run the window starts by itself, while the user is elsewhere.
        expectFocus(IDC_OPTIONS, IDC_OPTIONS, [&] { Click(dlg, IDC_FILTER_TIME); });
    });
}

namespace {

// The notices a screen reader is given: each time the window's notice shows,
// what it says.
class NoticeListener : public QObject {
public:
    NoticeListener() { qApp->installEventFilter(this); }
    ~NoticeListener() override { qApp->removeEventFilter(this); }
    QStringList heard;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !widget) return false;
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(widget);
        if (shown && shown->role() == QAccessible::Notification) heard << widget->accessibleName();
        return false;
    }
};

}  // namespace

TEST(FragoraDlgKeyboard, ScreenReadersReadTheProgressAndHearTheStatusARunEndsWith)
{
    MainWindowFixture window;
    InsertDuel(window.database());
    window.Run([](CFragoraDlg& dlg) {
        NoticeListener notices;
        Click(dlg, IDC_MODE_ENEMIES);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        // The stages are for the eye; the end is said once.
        EXPECT_EQ(notices.heard, QStringList{"Ready"});
        EXPECT_EQ(dlg.m_progress.GetWindowText(), "Ready");

        // The bar's value is the control's own position, within its range.
        QWidget* bar = ControlWidget(dlg, IDC_PROGRESS);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        ASSERT_EQ(accessible->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface* value = accessible->valueInterface();
        ASSERT_NE(value, nullptr);
        const struct {
            int low, high, position, read;
        } cases[] = {{0, 400, 100, 100}, {0, 400, 500, 400}, {10, 20, 5, 10}};
        for (const auto& c : cases) {
            dlg.m_progress.SetRange32(c.low, c.high);
            dlg.m_progress.SetPos(c.position);
            EXPECT_EQ(value->currentValue().toInt(), c.read) << c.position;
            EXPECT_EQ(value->minimumValue().toInt(), c.low);
            EXPECT_EQ(value->maximumValue().toInt(), c.high);
        }
        EXPECT_EQ(accessible->text(QAccessible::Value), "0 %");
        dlg.m_progress.SetRange32(0, 1);
        dlg.m_progress.SetPos(1);
    });
}
