// Every column of every list, and every cell of the pickers' calendars, fits
// inside its list, whatever the dialog font and screen scale: this program runs
// at QT_SCALE_FACTOR 1, 1.25, 1.5 and 2.
#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <string>

#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"
#include "support/temp_dir.h"
#include "ui/demo_player_dlg.h"
#include "ui/globals.h"

namespace {

// The list's columns end inside it, the last shown one shows its header text,
// and it has no sideways scroll bar.
void ExpectColumnsInside(CDialog& dialog, int id, const char* name)
{
    // The id alone says little in a failure report, so the list's name goes into each message from
    // here on.
    SCOPED_TRACE(name);
    auto* view = Control<QTreeWidget>(dialog, id);
    ASSERT_NE(view, nullptr);
    const QHeaderView* header = view->header();
    // The header's length is the sum of its shown column widths. The viewport leaves out the frame
    // and a visible vertical scroll bar, so this also holds for a list that scrolls.
    EXPECT_LE(header->length(), view->viewport()->width());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    // Columns of width zero are passed over from the right, because the header text check below is
    // meant for the last column a user can see.
    int last = header->count() - 1;
    while (last > 0 && header->sectionSize(last) == 0) --last;
    // The size hint is the width the header text needs in the current font and style.
    EXPECT_GE(header->sectionSize(last), header->sectionSizeHint(last));
}

// The picker's drop-down calendar shows every weekday's name and every day
// whole: each column and row is at least as large as what it holds.
void ExpectCalendarUnclipped(CDialog& dialog, int id)
{
    SCOPED_TRACE(id);
    auto* picker = Control<QDateTimeEdit>(dialog, id);
    ASSERT_NE(picker, nullptr);
    // A disabled picker ignores the click and its calendar would never open, so the caller has to
    // switch the time filter on first.
    ASSERT_TRUE(picker->isEnabled());
    // The click lands 4 pixels inside the right edge, halfway down, to hit the drop-down arrow and
    // not the text.
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(picker->width() - 4, picker->height() / 2));
    // The calendar widget sits inside a popup of its own, and it is that top-level window that
    // appears and disappears.
    QWidget* popup = picker->calendarWidget()->window();
    ASSERT_TRUE(ProcessEventsUntil([&] { return popup->isVisible(); }));
    // This is the object name Qt gives the calendar's inner table. Its model holds the weekday
    // names as cells beside the days, so one loop measures both.
    auto* days = picker->calendarWidget()->findChild<QTableView*>("qt_calendar_calendarview");
    ASSERT_NE(days, nullptr);
    const QAbstractItemModel* model = days->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            QFont font = days->font();
            // A cell may bring its own font, such as a bold one, which needs more room than the
            // table's font.
            if (const QVariant own = model->data(cell, Qt::FontRole); own.isValid()) {
                font = own.value<QFont>();
            }
            const QFontMetrics metrics(font);
            const QString text = model->data(cell, Qt::DisplayRole).toString();
            // The rectangle is in viewport coordinates, so it can be compared directly with the
            // viewport's own rectangle below.
            const QRect shown = days->visualRect(cell);
            EXPECT_GE(shown.width(), metrics.horizontalAdvance(text)) << text.toStdString();
            EXPECT_GE(shown.height(), metrics.height()) << text.toStdString();
            EXPECT_TRUE(days->viewport()->rect().contains(shown)) << text.toStdString();
        }
    }
    // An open popup takes the mouse, so it has to go before the next picker is clicked.
    popup->hide();
}

class ListColumnsFit : public testing::TestWithParam<const char*> {
protected:
    // The face is a global shared by the tests of this program. It is set before a window is
    // built, and put back afterwards so that the next test does not inherit it.
    void SetUp() override { g_strDialogFace = GetParam(); }
    void TearDown() override { g_strDialogFace = ""; }
};

TEST_P(ListColumnsFit, InTheMainWindowAndTheDemoPlayer)
{
    // Enough weapons for a vertical scroll bar in the weapon list.
    std::vector<TestKill> kills;
    // Times are written as HHMMSS, so the 40 kills run from 10:00:00 to 10:00:39, each with a
    // weapon name of its own and therefore a row of its own.
    for (int weapon = 0; weapon < 40; ++weapon) {
        kills.push_back(
            {20240301, 100000 + weapon, "Major", "Bob", FormatString("Weapon number %d", weapon)});
        kills.push_back({20240301, 110000 + weapon, "Bob", "Major", "Desert Eagles"});
    }
    MainWindowFixture window;
    window.database().InsertKills(kills);
    window.Run([](CFragoraDlg& dlg) {
        // Widths measured in another font would say nothing about this parameter, so the test
        // stops here if the window did not take it.
        ASSERT_EQ(dlg.GetWidget()->font().family(), GetParam());
        if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
            ASSERT_DOUBLE_EQ(dlg.GetWidget()->devicePixelRatioF(), std::atof(scale));
        }
        ExpectColumnsInside(dlg, IDC_WEAPONS, "weapons");
        ExpectColumnsInside(dlg, IDC_TOTAL, "total");
        auto* total = Control<QTreeWidget>(dlg, IDC_TOTAL);
        EXPECT_FALSE(total->verticalScrollBar()->isVisible()) << "a scroll bar covers the total";
        // Changing the mode starts a run that fills the list, and its columns are measured only
        // after that run has ended.
        Click(dlg, IDC_MODE_ENEMIES);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectColumnsInside(dlg, IDC_ENEMIES, "enemies");
        // The time filter enables both pickers, which the calendar check requires.
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectCalendarUnclipped(dlg, IDC_TIME_FROM);
        ExpectCalendarUnclipped(dlg, IDC_TIME_TO);
    });

    TempDir game;
    for (int demo = 0; demo < 30; ++demo) {
        QFile file(QString::fromStdString(game.write(
            "Demos/a rather long demo name of a cup final " + std::to_string(demo) + ".sdm",
            std::string(demo == 0 ? 5000000 : 2000, 'd'))));
        // The file has to be open before its modification time can be set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 1, 5), QTime(9, demo)),
                                     QFileDevice::FileModificationTime));
    }
    CDemoPlayerDlg player;
    player.m_strSoldatDir = (game.path() + "/").c_str();
    // The driver is queued before DoModal, which returns only after the dialog closes. The click
    // on Cancel is what ends it.
    SetNextDialogDriver([&](CDialog&) {
        ExpectColumnsInside(player, IDC_DEMOS, "demos");
        Click(player, IDCANCEL);
    });
    player.DoModal();
}

INSTANTIATE_TEST_SUITE_P(Fonts, ListColumnsFit, testing::Values("DejaVu Sans", "DejaVu Serif"),
                         [](const auto& info) {
                             // Test names may not contain spaces. Cutting the 7 characters of
                             // "DejaVu " turns "DejaVu Sans" into "Sans"; a font with another
                             // prefix would need another cut.
                             return std::string(info.param).substr(7);  // Sans, Serif
                         });

}  // namespace
