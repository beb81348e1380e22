/*
 * Drives CListCtrl through its own calls and through synthetic Qt events, and compares its answers
 * with the QTreeWidget beneath it. Each test opens a ListDialog, whose exchange binds a ProbeList
 * to the list of the chosen template, and works inside the DriveModal lambda, while the list has
 * its window. ProbeList can refuse input and logs header clicks, and ListDialog logs
 * notifications, so a test can tell how far an event got.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "platform/window/dialog.h"
#include "platform/window/list_ctrl.h"
#include "platform/window/test_seams.h"

namespace {

// A list that can drop input in its item area and paints every row red.
class ProbeList : public CListCtrl {
public:
    // Read by both WindowProc and TakesInput, so one switch governs the dropping of messages and
    // what the list says about taking input.
    bool inputEnabled = true;
    std::vector<int> headerClicks;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only these three messages are dropped. Header clicks arrive through OnColumnClick and
        // still count when input is off.
        const bool input =
            message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
        if (input && !inputEnabled) return 0;
        return CListCtrl::WindowProc(message, wParam, lParam);
    }
    void OnColumnClick(int column) override { headerClicks.push_back(column); }
    // The row number is ignored, so a test can look for red in whichever row it likes.
    COLORREF GetRowTextColor(int) const override { return RGB(255, 0, 0); }
    BOOL TakesInput() const override { return inputEnabled; }
};

class ListDialog : public CDialog {
public:
    explicit ListDialog(int templateId, int listId) : CDialog(templateId), m_listId(listId) {}
    ProbeList list;
    // Pairs of control id and notification code, in the order they arrived.
    std::vector<std::pair<int, int>> notifications;

protected:
    // m_listId must name a list in the template given to the constructor, such as 1027 in 140 or
    // 1017 in 102.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, m_listId, list); }
    LRESULT OnNotify(int id, int code) override
    {
        notifications.emplace_back(id, code);
        return 0;
    }

private:
    int m_listId;
};

// Sends a press and a release straight to target, with pos in target's own coordinates. For a
// double click pass MouseButtonDblClick as type, since Qt delivers that event in place of the
// second press.
void Click(QWidget* target, QPoint pos, Qt::MouseButton button,
           QEvent::Type type = QEvent::MouseButtonPress)
{
    const QPointF global = target->mapToGlobal(QPointF(pos));
    QMouseEvent press(type, QPointF(pos), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // In a release the button is named as the cause but is no longer among those held, hence
    // NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

TEST(WindowListCtrl, ColumnsCountHiddenOnesAndTheLastFillsTheList)
{
    ListDialog dialog(140, 1027);
    DriveModal(dialog, [&](CDialog&) {
        CListCtrl& list = dialog.list;
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "", LVCFMT_LEFT, 0);
        list.InsertColumn(2, "Recorded", LVCFMT_LEFT, 60);
        list.InsertColumn(3, "Size (KB)", LVCFMT_RIGHT, 40);
        // GetColumn fails at the first index past the end, which is what stops the count. The
        // hidden column must be counted too, and probe keeps the last good answer, the
        // right-aligned column 3.
        int columns = 0;
        LVCOLUMN probe;
        probe.mask = LVCF_FMT;
        while (list.GetColumn(columns, &probe)) ++columns;
        EXPECT_EQ(columns, 4);
        EXPECT_EQ(probe.fmt, LVCFMT_RIGHT);
        EXPECT_EQ(list.GetColumnWidth(1), 0);

        // On the last column this value means the rest of the list's width. Columns 0 and 2 take
        // 160, so column 3 gets the viewport width less 160; column 1 is hidden and adds nothing.
        list.SetColumnWidth(3, LVSCW_AUTOSIZE_USEHEADER);
        auto* view = qobject_cast<QTreeWidget*>(list.GetWidget());
        EXPECT_EQ(list.GetColumnWidth(0) + list.GetColumnWidth(2) + list.GetColumnWidth(3),
                  view->viewport()->width());
    });
}

TEST(WindowListCtrl, RowsKeepDataStateAndSelectionMark)
{
    ListDialog dialog(140, 1027);  // several rows selectable, kept in ascending order
    DriveModal(dialog, [&](CDialog&) {
        CListCtrl& list = dialog.list;
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "Size", LVCFMT_RIGHT, 50);
        // InsertItem returns the place the sort order gives the row, not the index asked for:
        // charlie is asked for at 0 and lands at 2.
        EXPECT_EQ(list.InsertItem(0, "beta"), 0);
        EXPECT_EQ(list.InsertItem(0, "Alpha"), 0);
        EXPECT_EQ(list.InsertItem(0, "charlie"), 2);
        list.SetItemText(2, 1, "1.205");
        EXPECT_EQ(list.GetItemText(2, 1), "1.205");

        list.SetItemData(1, RGB(49, 196, 49));
        EXPECT_EQ(list.GetItemData(1), RGB(49, 196, 49));
        EXPECT_EQ(list.GetItemData(0), 0u);

        // All of these bits lie inside the mask 0xFF0F used below, so they must read back
        // unchanged.
        const UINT state = LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | 0x0300;
        EXPECT_TRUE(list.SetItemState(1, state, 0xFF0F));
        EXPECT_EQ(list.GetItemState(1, 0xFF0F), state);
        EXPECT_EQ(list.GetItemState(0, 0xFF0F), 0u);
        // The search begins after the given index: -1 starts at row 0, and 1 starts at row 2.
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
        EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), -1);

        LVITEM item;
        // The mask names the fields that count in the call, and stateMask the bits of state that
        // may change or be read.
        item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
        item.iItem = 2;
        item.iImage = 3;
        item.lParam = 77;
        item.state = LVIS_SELECTED;
        item.stateMask = 0xFF0F;
        EXPECT_TRUE(list.SetItem(&item));
        LVITEM read;
        read.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
        read.iItem = 2;
        read.stateMask = 0xFF0F;
        EXPECT_TRUE(list.GetItem(&read));
        EXPECT_EQ(read.iImage, 3);
        EXPECT_EQ(read.lParam, 77);
        EXPECT_EQ(read.state, static_cast<UINT>(LVIS_SELECTED));
        EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED),
                  static_cast<UINT>(LVIS_SELECTED));  // several selected

        // Two rows are selected by now, but only by calls from code, and those leave the mark
        // alone.
        EXPECT_EQ(list.GetSelectionMark(), -1);
        list.SetSelectionMark(2);
        EXPECT_TRUE(list.DeleteItem(0));
        EXPECT_EQ(list.GetSelectionMark(), 1);  // the mark stays with its row
        EXPECT_EQ(list.GetItemCount(), 2);
        // Two rows are left, so index 5 is out of range and the call must fail without removing
        // anything.
        EXPECT_FALSE(list.DeleteItem(5));
        list.DeleteAllItems();
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(list.GetSelectionMark(), -1);
    });
}

TEST(WindowListCtrl, ClicksSelectAndNotifyUnlessTheListDropsThemWhileTheHeaderStillSorts)
{
    ListDialog dialog(102, 1017);
    DriveModal(dialog, [&](CDialog& shown) {
        ProbeList& list = dialog.list;
        list.ShowWindow(SW_SHOW);
        list.InsertColumn(0, "Enemy", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "Kills", LVCFMT_RIGHT, 50);
        list.InsertItem(0, "Major");
        list.InsertItem(1, "Minor");
        auto* view = qobject_cast<QTreeWidget*>(list.GetWidget());
        // In viewport coordinates, as Click needs them when the viewport is its target.
        const QPoint secondRow = view->visualItemRect(view->topLevelItem(1)).center();

        // With input off, none of the three clicks may select a row, set the mark or notify the
        // dialog.
        list.inputEnabled = false;
        Click(view->viewport(), secondRow, Qt::LeftButton);
        Click(view->viewport(), secondRow, Qt::LeftButton, QEvent::MouseButtonDblClick);
        Click(view->viewport(), secondRow, Qt::RightButton);
        EXPECT_EQ(list.GetSelectionMark(), -1);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
        EXPECT_TRUE(dialog.notifications.empty());
        const QPoint killsHeader(view->header()->sectionViewportPosition(1) + 10,
                                 view->header()->height() / 2);
        // The header is a widget of its own, so its clicks do not pass through the item area that
        // drops input.
        Click(view->header()->viewport(), killsHeader, Qt::LeftButton);
        EXPECT_EQ(list.headerClicks, std::vector<int>{1});

        list.inputEnabled = true;
        Click(view->viewport(), secondRow, Qt::LeftButton);
        EXPECT_EQ(list.GetSelectionMark(), 1);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
        Click(view->viewport(), secondRow, Qt::LeftButton, QEvent::MouseButtonDblClick);
        Click(view->viewport(), secondRow, Qt::RightButton);
        // The plain left click sends no notification of its own, so exactly these two are logged,
        // in this order.
        EXPECT_EQ(dialog.notifications,
                  (std::vector<std::pair<int, int>>{{1017, NM_DBLCLK}, {1017, NM_RCLICK}}));

        // Every row is drawn in the colour the list gives for it.
        const QImage picture = view->viewport()->grab().toImage();
        bool red = false;
        // Looks along the middle line of row 0, because row 1 is selected by now. The limits leave
        // room for softened glyph edges, and one reddish pixel is enough.
        for (int x = 0; x < picture.width() && !red; ++x) {
            const QColor pixel =
                picture.pixelColor(x, view->visualItemRect(view->topLevelItem(0)).center().y());
            red = pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90;
        }
        EXPECT_TRUE(red);
        (void)shown;
    });
}

// Collects the areas a widget is asked to repaint.
class PaintRecorder : public QObject {
public:
    // Grows with each paint event, so a fresh recorder is needed for each measurement.
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        // False lets the event go on to the widget, which still paints as usual.
        return false;
    }
};

TEST(WindowListCtrl, NewRowDataRepaintsEveryCellOfTheRow)
{
    ListDialog dialog(102, 1017);
    DriveModal(dialog, [&](CDialog&) {
        CListCtrl& list = dialog.list;
        list.ShowWindow(SW_SHOW);
        for (int column = 0; column < 4; ++column) list.InsertColumn(column, "c", LVCFMT_RIGHT, 60);
        for (const char* name : {"Ann", "Bob"}) {
            const int row = list.InsertItem(list.GetItemCount(), name);
            for (int column = 1; column < 4; ++column) list.SetItemText(row, column, "12");
        }
        auto* view = qobject_cast<QTreeWidget*>(list.GetWidget());
        // A window not yet exposed could get its first full paint later, and the recorder would
        // take that for the repaint under test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        view->viewport()->repaint();  // nothing left to paint from before

        PaintRecorder recorder;
        view->viewport()->installEventFilter(&recorder);
        list.SetItemData(1, RGB(128, 255, 96));
        // The repaint comes through the event loop, not from within SetItemData, so the test waits
        // for the first paint event.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }));
        const QRect row = view->visualItemRect(view->topLevelItem(1));
        // Cut down to the row, the painted area must equal the whole row; painting beyond the row
        // is allowed.
        EXPECT_EQ(recorder.painted.intersected(row), QRegion(row))
            << "only part of the row was repainted in its new colour";
        view->viewport()->removeEventFilter(&recorder);
    });
}

TEST(WindowListCtrl, OnlyTheUsersSelectionSetsTheMarkAndAListWithoutInputTakesNoFocus)
{
    ListDialog dialog(140, 1027);  // several rows selectable
    DriveModal(dialog, [&](CDialog&) {
        ProbeList& list = dialog.list;
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        for (const char* name : {"a", "b", "c", "d"}) list.InsertItem(0, name);
        auto* view = qobject_cast<QTreeWidget*>(list.GetWidget());
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
        // NoUpdate makes row 0 current without selecting it, which gives the key presses below a
        // known start.
        view->setCurrentItem(view->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);

        // Moving the current row without selecting, or typing, chooses nothing.
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_X);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
        EXPECT_EQ(list.GetSelectionMark(), -1);

        QTest::keyClick(view, Qt::Key_Down);  // selects the row it moves to
        const int selected = list.GetNextItem(-1, LVNI_SELECTED);
        ASSERT_NE(selected, -1);
        EXPECT_EQ(list.GetSelectionMark(), selected);

        // The mark goes with the selection.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        // Index -1 in the call above addresses every row, so nothing is selected any more.
        EXPECT_EQ(list.GetSelectionMark(), -1);

        // Tab and Escape are the dialog's even for a list that drops keys, and
        // such a list is left out of the Tab order.
        list.inputEnabled = false;
        // The list is hidden and shown again after the switch, and its focus policy is read only
        // then.
        view->hide();
        view->show();
        EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
        list.inputEnabled = true;
        view->hide();
        view->show();
        EXPECT_NE(view->focusPolicy() & Qt::TabFocus, 0);
        // Focus is taken while the list still accepts input. Only then is input switched off, so
        // that Escape arrives at a list that drops keys.
        view->setFocus();
        list.inputEnabled = false;
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(dialog.GetWidget()->isVisible()) << "Escape did not reach the dialog";
    });
}

}  // namespace
