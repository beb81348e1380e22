/*
 * Drives real Qt widgets through the MFC-like control classes and checks that they behave as the
 * Windows controls do. DriveModal hands each test the shown dialog, whose controls are fetched by
 * id. Notifications are collected by the dialog, which lets the tests tell changes made by code,
 * which stay silent, from choices made by the user. The last test calls a progress bar from a
 * worker thread while the UI thread handles events.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/test_seams.h"

namespace {

// The main window's template holds one of every control the program drives.
class MainTemplateDialog : public CDialog {
public:
    MainTemplateDialog() : CDialog(102) {}
    // Holds each id and code in order of arrival, so an empty list proves silence and the size
    // shows repeated notifications.
    std::vector<std::pair<int, int>> notifications;

protected:
    LRESULT OnNotify(int id, int code) override
    {
        notifications.emplace_back(id, code);
        return 0;
    }
};

TEST(WindowControls, ComboSearchesIgnoreLetterCaseAndWrapAround)
{
    MainTemplateDialog dialog;
    DriveModal(dialog, [](CDialog& shown) {
        auto* combo = static_cast<CComboBox*>(shown.GetDlgItem(1001));
        combo->ResetContent();
        combo->AddString("Major");
        EXPECT_EQ(combo->GetWindowText(), "");  // adding shows nothing in the field
        combo->AddString("major2");
        combo->AddString("Alpha");
        EXPECT_EQ(combo->GetCount(), 3);
        EXPECT_EQ(combo->GetCurSel(), CB_ERR);
        // The first argument is the entry after which the search starts, and -1 begins at the top.
        // The entries keep the order they were added in: Major 0, major2 1, Alpha 2.
        EXPECT_EQ(combo->FindStringExact(-1, "MAJOR"), 0);
        EXPECT_EQ(combo->FindStringExact(-1, "Maj"), CB_ERR);
        EXPECT_EQ(combo->FindString(-1, "MAJ"), 0);
        EXPECT_EQ(combo->FindString(0, "maj"), 1);
        // The search starts after entry 1, finds no match in Alpha, and wraps round to Major at 0.
        EXPECT_EQ(combo->FindString(1, "maj"), 0);
        // SelectString matches the beginning of an entry, not the whole: after entry 0 the next
        // one starting with "major" is major2, although Major itself would fit exactly.
        EXPECT_EQ(combo->SelectString(0, "MAJOR"), 1);
        EXPECT_EQ(combo->GetWindowText(), "major2");
        EXPECT_EQ(combo->GetLBText(2), "Alpha");
        combo->SetWindowText("typed");
        EXPECT_EQ(combo->GetWindowText(), "typed");
        // Clearing the selection returns CB_ERR even though it worked, so the result must not be
        // taken for a failure. The field is emptied too, including typed text.
        EXPECT_EQ(combo->SetCurSel(-1), CB_ERR);
        EXPECT_EQ(combo->GetWindowText(), "");
    });
}

TEST(WindowControls, PushLikeRadioButtonsTickAndUntick)
{
    MainTemplateDialog dialog;
    DriveModal(dialog, [](CDialog& shown) {
        auto* stats = static_cast<CButton*>(shown.GetDlgItem(1018));
        auto* enemies = static_cast<CButton*>(shown.GetDlgItem(1021));
        stats->SetCheck(BST_CHECKED);
        EXPECT_EQ(stats->GetCheck(), BST_CHECKED);
        // Qt does not let the ticked button of an exclusive group be unticked, but code must be
        // able to leave all of them unticked here.
        stats->SetCheck(BST_UNCHECKED);
        EXPECT_EQ(stats->GetCheck(), BST_UNCHECKED);
        stats->SetCheck(BST_CHECKED);
        // A click, unlike SetCheck, goes the user's way and has to untick the other button of the
        // group.
        qobject_cast<QAbstractButton*>(enemies->GetWidget())->click();
        EXPECT_EQ(enemies->GetCheck(), BST_CHECKED);
        EXPECT_EQ(stats->GetCheck(), BST_UNCHECKED);
        // The caption comes back as the template has it, with the mnemonic's ampersand and the
        // trailing blank.
        EXPECT_EQ(enemies->GetWindowText(), "To&p enemies ");
        EXPECT_FALSE(shown.GetDlgItem(1017)->IsWindowVisible());
        EXPECT_TRUE(shown.GetDlgItem(1002)->IsWindowVisible());
    });
}

TEST(WindowControls, PickerKeepsSecondsAndNotifiesOnlyUserChanges)
{
    MainTemplateDialog dialog;
    DriveModal(dialog, [&](CDialog& shown) {
        auto* picker = static_cast<CDateTimeCtrl*>(shown.GetDlgItem(1007));
        picker->SetFormat("dd.MM.yyy HH:mm");
        // The format shows no seconds, yet 23:59:59 must come back whole; losing the 59 would
        // shift the end of a chosen period.
        const CTime evening(2024, 3, 31, 23, 59, 59);
        picker->SetTime(evening);
        CTime read;
        EXPECT_EQ(picker->GetTime(read), GDT_VALID);
        EXPECT_EQ(read, evening);
        auto* edit = qobject_cast<QDateTimeEdit*>(picker->GetWidget());
        EXPECT_EQ(edit->text(), "31.03.2024 23:59");
        EXPECT_TRUE(dialog.notifications.empty());

        edit->setCurrentSection(QDateTimeEdit::DaySection);
        edit->stepBy(-1);  // as the user's arrow key does
        edit->stepBy(-1);
        // Two quick steps, from 31 to 29 March, must lead to one notification, sent only when the
        // value has settled.
        EXPECT_TRUE(dialog.notifications.empty()) << "told before the picker came to rest";
        ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.notifications.empty(); }));
        // Handles what is still queued, so that a second notification would be seen by the count
        // below.
        QCoreApplication::processEvents();
        ASSERT_EQ(dialog.notifications.size(), 1u);
        EXPECT_EQ(dialog.notifications[0], std::make_pair(1007, DTN_DATETIMECHANGE));

        // The setter returns the colour that was set before, which is the default on the first
        // call.
        EXPECT_EQ(picker->SetMonthCalColor(MCSC_TITLEBK, RGB(49, 196, 49)), CLR_DEFAULT);
        EXPECT_EQ(picker->GetMonthCalColor(MCSC_TITLEBK), RGB(49, 196, 49));
    });
}

TEST(WindowControls, CalendarDropsDownRightAlignedInsideTheWindowWithItsTitleColour)
{
    MainTemplateDialog dialog;
    DriveModal(dialog, [&](CDialog& shown) {
        shown.GetDlgItem(1005)->EnableWindow(TRUE);
        for (int id : {1007, 1008}) {
            SCOPED_TRACE(id);
            auto* picker = static_cast<CDateTimeCtrl*>(shown.GetDlgItem(id));
            picker->EnableWindow(TRUE);
            picker->SetMonthCalColor(MCSC_TITLEBK, RGB(49, 196, 49));
            auto* edit = qobject_cast<QDateTimeEdit*>(picker->GetWidget());

            // The drop-down button sits at the picker's right end.
            QTest::mouseClick(edit, Qt::LeftButton, {},
                              QPoint(edit->width() - 4, edit->height() / 2));
            QWidget* popup = edit->calendarWidget()->window();
            ASSERT_TRUE(ProcessEventsUntil([&] { return popup->isVisible(); }));
            // Qt gives the calendar's title bar this object name; there is no public accessor for
            // it.
            auto* title = edit->calendarWidget()->findChild<QWidget*>("qt_calendar_navigationbar");
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->palette().color(QPalette::Highlight), QColor(49, 196, 49));
            const QRect window = shown.GetWidget()->geometry();
            const int pickerRight = edit->mapToGlobal(edit->rect().bottomRight()).x();
            EXPECT_GE(popup->geometry().left(), window.left());
            // QRect's right edge is left + width - 1, hence the + 1. With the picker ending at x
            // 299 and a popup 200 wide, the popup would start at 100. If the window starts at 120,
            // it cannot be right-aligned, and only the left limit is checked.
            if (pickerRight + 1 - popup->width() >= window.left()) {
                EXPECT_EQ(popup->geometry().right(), pickerRight);
            }
            // The popup is closed before the next round, so it cannot cover the second picker or
            // take its click.
            popup->hide();
        }
    });
}

TEST(WindowControls, OnlyAChoiceFromTheListNotifiesTheDialog)
{
    MainTemplateDialog dialog;
    DriveModal(dialog, [&](CDialog& shown) {
        auto* combo = static_cast<CComboBox*>(shown.GetDlgItem(1009));
        auto* box = qobject_cast<QComboBox*>(combo->GetWidget());
        combo->AddString("Major");
        combo->AddString("Minor");
        combo->SetCurSel(0);
        EXPECT_TRUE(dialog.notifications.empty());

        // Typed text that matches an entry, then the focus moves on: no choice.
        box->setFocus();
        // Setting the text and moving the focus away imitates typing. QComboBox may match such
        // text to an entry by itself, which must not count as a choice.
        box->lineEdit()->setText("Minor");
        shown.GetDlgItem(3)->SetFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.notifications.empty());

        box->showPopup();
        // The entry can only be clicked once the list is on screen, since its rectangle is taken
        // from the visible view.
        ASSERT_TRUE(ProcessEventsUntil([&] { return box->view()->isVisible(); }));
        const QModelIndex minor = box->model()->index(1, 0);
        box->view()->setCurrentIndex(minor);
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {},
                          box->view()->visualRect(minor).center());
        ASSERT_EQ(dialog.notifications.size(), 1u);
        EXPECT_EQ(dialog.notifications[0], std::make_pair(1009, CBN_SELENDOK));
        EXPECT_EQ(combo->GetWindowText(), "Minor");
    });
}

// Records on which thread each message was answered.
class ThreadProbeBar : public CProgressCtrl {
public:
    // The counters are atomic because a message answered on the wrong thread would change them
    // from there.
    std::atomic<int> offUiThread{0};
    std::atomic<int> onUiThread{0};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        (QThread::currentThread() == QCoreApplication::instance()->thread() ? onUiThread
                                                                            : offUiThread)++;
        // Counting comes first and the message then takes its normal way, so the bar works as
        // usual while being watched.
        return CProgressCtrl::WindowProc(message, wParam, lParam);
    }
};

class ProgressDialog : public CDialog {
public:
    ProgressDialog() : CDialog(102) {}
    ThreadProbeBar bar;

protected:
    // Ties the member to control 1000 of the template, so that calls on bar reach that widget and
    // pass through its WindowProc.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1000, bar); }
};

TEST(WindowControls, WorkerThreadCallsRunOnTheUiThreadAndReturnTheirValue)
{
    ProgressDialog dialog;
    DriveModal(dialog, [&](CDialog&) {
        std::atomic<bool> done{false};
        int previous = -1;
        int position = -1;
        CString caption;
        std::thread worker([&] {
            dialog.bar.SetRange32(0, 10);
            dialog.bar.SetStep(3);
            // SetPos returns the position before the change, here 0. StepIt then adds the step of
            // 3 to 4, which gives the 7 read back.
            previous = dialog.bar.SetPos(4);
            dialog.bar.StepIt();
            position = dialog.bar.GetPos();
            dialog.bar.SetWindowText("Count files");
            caption = dialog.bar.GetWindowText();
            done = true;
        });
        // The UI thread must keep handling events here: the worker waits for its calls to be
        // answered on this thread, so joining at once would leave both waiting for each other.
        EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
        // The three results are plain variables; the join makes sure the worker has finished
        // writing them before they are read.
        worker.join();
        EXPECT_EQ(previous, 0);
        EXPECT_EQ(position, 7);
        EXPECT_EQ(caption, "Count files");
        EXPECT_EQ(dialog.bar.GetWidget()->accessibleName(), "Count files");
        EXPECT_EQ(dialog.bar.offUiThread, 0);
        // The worker makes seven calls on the bar, each of which needs at least one message. More
        // may arrive from the dialog itself, so only the lower bound is fixed.
        EXPECT_GE(dialog.bar.onUiThread, 7);
    });
}

}  // namespace
