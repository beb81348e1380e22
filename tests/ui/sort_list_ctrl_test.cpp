/*
 * Checks that a list control sorts whole rows, by text or by leading number, whether SortColumn is
 * called directly, a header is clicked or a worker thread asks. Each test gets a fresh control
 * attached to a ReportView in SetUp, fills it through the list calls and reads the cells back by
 * column. Fill puts a copy of the first cell into an extra last column, and ExpectRowsWhole
 * compares the two, so a sort that moves cells without their neighbours fails. Tests that click or
 * look at pixels show the view first.
 */
#include "ui/sort_list_ctrl.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/window/report_view.h"
#include "platform/window/test_seams.h"
#include "support/drawn_colours.h"

namespace {

using Texts = std::vector<CString>;

class SortListCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_list.Attach(&m_view);
        m_view.resize(600, 300);
    }

    // Rows of cells; each row's last column repeats its first cell, so a test
    // sees whether whole rows moved.
    void Fill(int columns, const std::vector<Texts>& rows)
    {
        // The bound is inclusive: Fill(1, ...) makes columns 0 and 1, the second being the copy.
        // Each row must therefore bring at least `columns` cells of its own.
        for (int c = 0; c <= columns; ++c) m_list.InsertColumn(c, "", LVCFMT_LEFT, 60);
        for (size_t r = 0; r < rows.size(); ++r) {
            const int row = m_list.InsertItem(static_cast<int>(r), rows[r][0]);
            for (int c = 1; c < columns; ++c)
                m_list.SetItemText(row, c, rows[r][static_cast<size_t>(c)]);
            m_list.SetItemText(row, columns, rows[r][0]);
        }
    }

    Texts Column(int column) const
    {
        Texts texts;
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            texts.push_back(m_list.GetItemText(row, column));
        }
        return texts;
    }

    // Takes the number that was given to Fill, which is also the index of the copy column: after
    // Fill(7, ...) the copies stand in column 7.
    void ExpectRowsWhole(int lastColumn) const
    {
        EXPECT_EQ(Column(0), Column(lastColumn)) << "a row was torn apart";
    }

    void ClickHeader(int column)
    {
        QHeaderView* header = m_view.header();
        // The middle of the section keeps clear of its borders, where a press would start a resize
        // instead of a click. The event goes to the header's viewport because the point is in that
        // widget's coordinates.
        const QPoint centre(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }

    // The point is in the coordinates of the view's viewport, so clicks have to be sent there and
    // not to the view itself.
    QPoint RowCentre(int row) const
    {
        return m_view.visualItemRect(m_view.topLevelItem(row)).center();
    }

    // Declared before m_list: members are destroyed in reverse order, so the control goes while
    // the view it is attached to still exists.
    ReportView m_view{nullptr, false, false};
    CSortListCtrl m_list;
};

Texts Of(std::initializer_list<const char*> texts)
{
    return Texts(texts.begin(), texts.end());
}

std::vector<Texts> OneColumn(std::initializer_list<const char*> texts)
{
    std::vector<Texts> rows;
    for (const char* text : texts) rows.push_back({text});
    return rows;
}

TEST_F(SortListCtrlTest, SortsByTextOrByTheNumberACellBeginsWith)
{
    // Numeric order takes only the number at the start of a cell: "13.12.23 22:10" counts as
    // 13.12, "05.01.24 09:07" as 5.01 and an empty cell as 0, which gives 0, 5.01, 7, 13.12. Text
    // order compares characters, so "100" comes before "2.5" and "9" comes last; it ignores case,
    // and '_' precedes the letters.
    const struct {
        std::initializer_list<const char*> cells;
        BOOL ascending;
        BOOL numeric;
        std::initializer_list<const char*> sorted;
    } cases[] = {
        {{"10", "9", "100", "2.5"}, TRUE, TRUE, {"2.5", "9", "10", "100"}},
        {{"10", "9", "100", "2.5"}, TRUE, FALSE, {"10", "100", "2.5", "9"}},
        {{"10", "9", "100", "2.5"}, FALSE, TRUE, {"100", "10", "9", "2.5"}},
        {{"beta", "Gamma", "_x", "Alpha"}, TRUE, FALSE, {"_x", "Alpha", "beta", "Gamma"}},
        {{"13.12.23 22:10", "", "05.01.24 09:07", "7"},
         TRUE,
         TRUE,
         {"", "05.01.24 09:07", "7", "13.12.23 22:10"}},
        {{"b", "d", "a", "c", "e", "g", "f"}, FALSE, FALSE, {"g", "f", "e", "d", "c", "b", "a"}},
    };
    // Only the two columns are made here. DeleteAllItems keeps them, so each case just adds its
    // rows and fills the copy column by hand.
    Fill(1, {});
    for (const auto& c : cases) {
        m_list.DeleteAllItems();
        for (const char* cell : c.cells) {
            const int row = m_list.InsertItem(m_list.GetItemCount(), cell);
            m_list.SetItemText(row, 1, cell);
        }
        // The third and fourth arguments are the first and last row to sort; -1 as the last row
        // means the end of the list.
        EXPECT_TRUE(m_list.SortColumn(0, c.ascending, 0, -1, c.numeric));
        EXPECT_EQ(Column(0), Of(c.sorted));
        ExpectRowsWhole(1);
    }
}

TEST_F(SortListCtrlTest, SortsOnlyTheRowsInItsRange)
{
    Fill(1, OneColumn({"e", "d", "c", "b", "a"}));
    // The range includes both ends: rows 1 to 3 go from d, c, b to b, c, d, while "e" and "a" stay
    // put although they are out of order with the rest.
    EXPECT_TRUE(m_list.SortColumn(0, TRUE, 1, 3, FALSE));
    EXPECT_EQ(Column(0), Of({"e", "b", "c", "d", "a"}));
    ExpectRowsWhole(1);
}

TEST_F(SortListCtrlTest, FewerThanTwoRowsAreNotSorted)
{
    Fill(1, {});
    EXPECT_FALSE(m_list.SortColumn(0, TRUE, 0, -1, FALSE));
    m_list.InsertItem(0, "only");
    EXPECT_FALSE(m_list.SortColumn(0, TRUE, 0, -1, FALSE));
    EXPECT_EQ(Column(0), Of({"only"}));
    m_list.InsertItem(1, "another");
    // The list now has two rows, but a range starting at row 1 holds only one of them, so there is
    // again nothing to sort.
    EXPECT_FALSE(m_list.SortColumn(0, TRUE, 1, -1, FALSE));
}

TEST_F(SortListCtrlTest, RowsTakeColourImageAndStateAlong)
{
    Fill(1, OneColumn({"c", "a", "b"}));
    m_list.SetItemData(0, RGB(255, 128, 128));  // "c"
    m_list.SetItemData(2, RGB(128, 255, 96));   // "b"; "a" keeps 0
    // The mask 0xFF0F covers every bit being set, 0x0200 included. All of them must arrive with
    // "c", which moves from row 0 to row 2.
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | 0x0200, 0xFF0F);
    LVITEM image;
    image.mask = LVIF_IMAGE;
    image.iItem = 2;
    image.iImage = 7;
    m_list.SetItem(&image);

    ASSERT_TRUE(m_list.SortColumn(0, TRUE, 0, -1, FALSE));

    ASSERT_EQ(Column(0), Of({"a", "b", "c"}));
    ExpectRowsWhole(1);
    EXPECT_EQ(m_list.GetItemData(0), 0u);
    EXPECT_EQ(m_list.GetItemData(1), RGB(128, 255, 96));
    EXPECT_EQ(m_list.GetItemData(2), RGB(255, 128, 128));
    // State belongs to the row and not to its position: "a" is now at row 0, where "c" was
    // selected, and must not have picked up anything.
    EXPECT_EQ(m_list.GetItemState(0, 0xFFFF), 0u);
    EXPECT_EQ(m_list.GetItemState(2, 0xFFFF), LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | 0x0200);
    image.iItem = 1;
    // Cleared first, so that the 7 can only come from GetItem. It was set on row 2, and "b" has
    // taken it to row 1.
    image.iImage = 0;
    m_list.GetItem(&image);
    EXPECT_EQ(image.iImage, 7);
}

TEST_F(SortListCtrlTest, NumericColumnsAreThoseOfDigitsMinusAndEmptyCells)
{
    // A list without rows counts as numeric, and empty cells do not spoil a column. A leading
    // blank does, so " 5" makes the column text even though a numeric sort key would skip the
    // blank.
    const struct {
        std::initializer_list<const char*> cells;
        BOOL numeric;
    } cases[] = {
        {{}, TRUE},
        {{"12", "", "-3", "0.5"}, TRUE},
        {{"12", " 5"}, FALSE},
        {{"12", "x1"}, FALSE},
        {{"\x1F   0.0"}, FALSE},
    };
    Fill(1, {});
    for (const auto& c : cases) {
        m_list.DeleteAllItems();
        for (const char* cell : c.cells) m_list.InsertItem(m_list.GetItemCount(), cell);
        EXPECT_EQ(m_list.IsNumericColumn(0), c.numeric) << c.cells.size();
    }
}

TEST_F(SortListCtrlTest, HeaderClicksSortAndReverse)
{
    // Like the weapon list: column 4 shows a value, hidden column 5 orders it.
    Fill(7, {
                Of({"Ak-74", "9", "x", "", "10.0", " 20.0", "997"}),
                Of({"Barrett", "10", "y", "", "30.0", " 10.0", "996"}),
                Of({"Chainsaw", "100", "z", "", "20.0", " 30.0", "995"}),
            });
    m_list.SetColumnWidth(5, 0);
    m_list.SetColumnWidth(6, 0);
    EXPECT_EQ(m_list.GetColumnCount(), 8);
    m_view.show();

    // The clicks form one sequence, each starting from the order and state the previous one left.
    // A click on another column starts ascending, a click on the same column reverses. Column 4
    // shows why column 5 matters: its own values 10, 30, 20 would put Ak-74 first, but the hidden
    // texts 20, 10, 30 put Barrett first.
    const struct {
        int column;
        int sortColumn;
        BOOL ascending;
        std::initializer_list<const char*> order;
    } clicks[] = {
        {0, 0, FALSE, {"Chainsaw", "Barrett", "Ak-74"}},  // the state starts at 0 ascending
        {0, 0, TRUE, {"Ak-74", "Barrett", "Chainsaw"}},
        {1, 1, TRUE, {"Ak-74", "Barrett", "Chainsaw"}},  // 9 < 10 < 100: numeric
        {1, 1, FALSE, {"Chainsaw", "Barrett", "Ak-74"}},
        {4, 4, TRUE, {"Barrett", "Ak-74", "Chainsaw"}},  // by column 5's text
        {4, 4, FALSE, {"Chainsaw", "Ak-74", "Barrett"}},
        {2, 2, TRUE, {"Ak-74", "Barrett", "Chainsaw"}},
    };
    for (const auto& click : clicks) {
        ClickHeader(click.column);
        EXPECT_EQ(m_list.m_nSortColumn, click.sortColumn);
        EXPECT_EQ(m_list.m_bAscending, click.ascending);
        EXPECT_EQ(Column(0), Of(click.order)) << "click on " << click.column;
        ExpectRowsWhole(7);
    }
    // Painting must be on again after the sorts, or the view would stay frozen.
    EXPECT_TRUE(m_view.updatesEnabled());

    m_list.m_bSortEnabled = FALSE;
    ClickHeader(0);
    EXPECT_EQ(Column(0), Of({"Ak-74", "Barrett", "Chainsaw"}));
}

// Input is off unless a test turns it on: neither mouse button nor a key may select anything or
// set the selection mark. The header click sorts descending because the state starts at column 0
// ascending.
TEST_F(SortListCtrlTest, InputSwitchedOffDropsItemAreaClicksAndKeysButHeaderStillSorts)
{
    Fill(1, OneColumn({"a", "b", "c"}));
    m_view.show();
    QWidget* items = m_view.viewport();

    QTest::mouseClick(items, Qt::LeftButton, {}, RowCentre(1));
    QTest::mouseClick(items, Qt::RightButton, {}, RowCentre(2));
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(m_list.GetSelectionMark(), -1);
    ClickHeader(0);
    EXPECT_EQ(Column(0), Of({"c", "b", "a"}));

    m_list.m_bInputEnabled = TRUE;
    QTest::mouseClick(items, Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 1);
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 2);
}

// A row colour is the text's colour where it reads on the list's background, else the
// row's own background under text that reads on it; a row without a colour is drawn in
// the desktop's text colour.
TEST_F(SortListCtrlTest, RowColoursReadOnAnyListBackground)
{
    Fill(1, OneColumn({"MMMMMMMM", "MMMMMMMM"}));
    m_list.SetItemData(0, RGB(255, 128, 128));  // row 1 keeps 0: no colour
    const QPalette desktop = QApplication::palette();
    const QRgb desktopText = desktop.color(QPalette::Text).rgb();
    struct Case {
        const char* what;
        COLORREF listBackground;
        QRgb background;  // what each row is drawn on
        QRgb text;
    };
    // The same row colour is used both ways. On the dark list it is readable and becomes the text
    // colour; on white it is too pale, so it becomes the row's background, with black text on it.
    const Case cases[] = {
        {"a dark list", RGB(49, 61, 79), qRgb(49, 61, 79), qRgb(255, 128, 128)},
        {"a light list", RGB(255, 255, 255), qRgb(255, 128, 128), qRgb(0, 0, 0)},
    };
    m_view.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_list.SetBkColor(c.listBackground);
        const QImage image =
            m_view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const DrawnColours coloured =
            DrawnColoursIn(image, m_view.visualItemRect(m_view.topLevelItem(0)));
        EXPECT_EQ(coloured.background, c.background);
        EXPECT_EQ(coloured.text, c.text);
        EXPECT_GE(coloured.contrast, kReadableContrast);
        const DrawnColours plain =
            DrawnColoursIn(image, m_view.visualItemRect(m_view.topLevelItem(1)));
        // The desktop's text colour depends on where the test runs, so it is demanded only if it
        // reads on this list background. Whatever colour is drawn instead must still reach the
        // readable contrast.
        if (ContrastRatio(ColourValue(desktopText), c.listBackground) >= kReadableContrast) {
            EXPECT_EQ(plain.text, desktopText);
        }
        EXPECT_GE(plain.contrast, kReadableContrast);
    }
}

TEST_F(SortListCtrlTest, SortsFromAWorkerThread)
{
    Fill(1, OneColumn({"30", "4", "200", "1", "15"}));
    std::atomic<bool> done = false;
    BOOL result = FALSE;
    std::thread worker([&] {
        result = m_list.SortColumn(0, FALSE, 0, -1, TRUE);
        done = true;
    });
    // This thread goes on handling events while the worker sorts, so anything the sort hands over
    // to the GUI thread can run. Joining straight away would block that.
    const bool finished = ProcessEventsUntil([&] { return done.load(); });
    worker.join();
    // Checked only after the join: a failed ASSERT leaves the function, and destroying a thread
    // that is still joinable ends the program. The join also makes reading the plain variable
    // `result` free of a data race.
    ASSERT_TRUE(finished);
    EXPECT_TRUE(result);
    EXPECT_EQ(Column(0), Of({"200", "30", "15", "4", "1"}));
    ExpectRowsWhole(1);
}

}  // namespace
