/*
 * Implements a report-style list control on a QTreeWidget. CListCtrl's calls find the ReportView
 * behind the object and work on its items inside RunOnUiThread; the view hands column clicks and
 * row colours back to the CListCtrl and sends mouse notifications to the dialog. List columns and
 * tree columns are numbered apart: a column inserted with width 0 has no tree column, and its
 * texts are kept as data on the row's item. Selection and focus live in the view, the other state
 * bits on the item. Columns come before rows, because a row takes its cell alignments from the
 * columns known when it is inserted.
 */
#include "platform/window/list_ctrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/colour_contrast.h"
#include "platform/window/report_view.h"
#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;  // state bits the view does not keep itself
constexpr int kFormatRole = Qt::UserRole + 3;
// Open-ended, so it must stay the highest role: the text of list column 3 is stored under
// Qt::UserRole + 19.
constexpr int kKeyTextRole = Qt::UserRole + 16;  // + the list column: a key column's text
// The view itself answers for these two bits. RowState drops them from the stored state and
// SetRowState keeps them out of it, so there is no second copy to fall out of step.
constexpr UINT kViewStates = LVIS_SELECTED | LVIS_FOCUSED;

class RowColourDelegate : public QStyledItemDelegate {
public:
    explicit RowColourDelegate(ReportView* view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the item first; the colours set below would be
        // overwritten if it ran later.
        QStyledItemDelegate::initStyleOption(option, index);
        const COLORREF colour = m_view->RowColour(index.row());
        if (colour == CLR_DEFAULT) return;
        // A row colour that the list's background would swallow (light colours on a
        // light desktop) colours the row itself, with text that reads on it.
        const COLORREF background = FromQColor(option->palette.color(QPalette::Base));
        if (ContrastRatio(colour, background) >= kReadableContrast) {
            option->palette.setColor(QPalette::Text, ToQColor(colour));
        } else {
            option->backgroundBrush = ToQColor(colour);
            option->palette.setColor(QPalette::Text, ToQColor(ReadableTextOn(colour)));
        }
    }

private:
    ReportView* m_view;
};

// Column widths come in pixels of the dialog font the program was laid out
// with, whose letters average kLayoutBaseWidth pixels. Like the controls'
// dialog units they scale with the dialog's own font, so the columns fit their
// list at any font and screen scale.
constexpr double kLayoutBaseWidth = 10.0;

// With a base width of 8, a width of 100 becomes 100 * 8 / 10 = 80 pixels. A window without the
// property reads as 0 and leaves the width unscaled; zero and negative widths pass through because
// they carry meanings of their own.
int ScaledWidth(const QWidget* view, int width)
{
    const int base = view->window()->property(kBaseWidthProperty).toInt();
    if (base <= 0 || width <= 0) return width;
    return static_cast<int>(std::lround(width * base / kLayoutBaseWidth));
}

Qt::Alignment ColumnAlignment(int format)
{
    const Qt::Alignment horizontal = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                     : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

// Copies at most size - 1 bytes and then the closing zero: 12 bytes of text into a buffer of 8
// give 7 bytes and the zero. Without a buffer or room nothing is written.
void CopyText(const QString& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    const CString bytes = FromQt(text);
    const int count = std::min(size - 1, bytes.GetLength());
    std::memcpy(buffer, bytes.GetString(), static_cast<size_t>(count));
    buffer[count] = '\0';
}

}  // namespace

// ---- ReportView ----

ReportView::ReportView(QWidget* parent, bool singleSelection, bool ascending)
    : QTreeWidget(parent), sortAscending(ascending)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection
                                     : QAbstractItemView::ExtendedSelection);
    // FillRest gives the spare width to a column of its choosing, so Qt must not stretch the last
    // one as well.
    header()->setStretchLastSection(false);
    // Lets a column be set to width 0, which SetColumnWidth takes into account when it looks for
    // the last visible column.
    header()->setMinimumSectionSize(0);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    // QTreeWidget starts with one column headed "1"; blank it until a real column is inserted.
    headerItem()->setText(0, QString());
    // The view does not take ownership of a delegate; this one is freed as the view's child.
    setItemDelegate(new RowColourDelegate(this));
    connect(header(), &QHeaderView::sectionClicked, this, [this](int treeColumn) {
        if (CListCtrl* list = List()) list->OnColumnClick(ListColumn(treeColumn));
    });
}

// Inserting columns of widths 120, 0 and 80 gives the tree columns 0, -1 and 1, so TreeColumn(2)
// is 1 and ListColumn(1) is 2. The answer -1 stands both for a key column and for a number out of
// range; callers that must tell them apart check the range first.
int ReportView::TreeColumn(int column) const
{
    return column >= 0 && column < columns ? treeColumns[static_cast<size_t>(column)] : -1;
}

int ReportView::ListColumn(int treeColumn) const
{
    for (int column = 0; column < columns; ++column) {
        if (treeColumns[static_cast<size_t>(column)] == treeColumn) return column;
    }
    return -1;
}

CListCtrl* ReportView::List() const
{
    return dynamic_cast<CListCtrl*>(CWnd::FromWidget(const_cast<ReportView*>(this)));
}

COLORREF ReportView::RowColour(int row) const
{
    const CListCtrl* list = List();
    return list ? list->GetRowTextColor(row) : CLR_DEFAULT;
}

// Call it after the base class has handled the event, so that the selection tested is the new one.
// The mark is put on column 0 whichever cell was hit.
void ReportView::MarkIfSelected(const QModelIndex& index)
{
    // The mark follows what the user selected: a key that only moves the
    // current row, or a click beside the rows, leaves it alone.
    if (index.isValid() && selectionModel()->isSelected(model()->index(index.row(), 0)))
        selectionMark = model()->index(index.row(), 0);
}

// In a viewport 400 pixels wide with other columns of 120 and 80, the filling column gets 200. It
// does not go below what its heading needs, so a narrow list scrolls sideways instead.
void ReportView::FillRest()
{
    if (fillColumn < 0 || fillColumn >= shownColumns) return;
    QHeaderView* bar = header();
    int rest = viewport()->width();
    for (int other = 0; other < shownColumns; ++other) {
        if (other != fillColumn) rest -= bar->sectionSize(other);
    }
    const int width = std::max(bar->sectionSizeHint(fillColumn), rest);
    // A resized section makes the view update its geometries, which leads back here; the round
    // ends once the width is right.
    if (bar->sectionSize(fillColumn) != width) bar->resizeSection(fillColumn, width);
}

void ReportView::updateGeometries()
{
    // The filling column follows the list's width as its scroll bar comes and goes.
    QTreeWidget::updateGeometries();
    FillRest();
}

// visualItemRect spans the row's columns, so one update reaches all its cells.
void ReportView::RepaintRow(QTreeWidgetItem* item)
{
    viewport()->update(visualItemRect(item));
}

void ReportView::showEvent(QShowEvent* event)
{
    // A list that drops key and button presses must not hold the focus, or Tab
    // and Escape would end in it.
    const CListCtrl* list = List();
    // Asked when the list shows, not when it is built: TakesInput is virtual, and by now the
    // dialog can have bound its own object.
    const bool takesInput = !list || list->TakesInput();
    // A list without focus gets the full policy back, but any other policy stays, such as the
    // click-only one the dialog builder sets for controls without a tab stop.
    setFocusPolicy(takesInput ? (focusPolicy() == Qt::NoFocus ? Qt::StrongFocus : focusPolicy())
                              : Qt::NoFocus);
    QTreeWidget::showEvent(event);
}

void ReportView::mousePressEvent(QMouseEvent* event)
{
    // The base class selects the row under the pointer first, so a handler of NM_RCLICK already
    // finds the new selection and mark.
    QTreeWidget::mousePressEvent(event);
    MarkIfSelected(indexAt(event->position().toPoint()));
    if (event->button() == Qt::RightButton) SendNotifyToDialog(this, NM_RCLICK);
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    MarkIfSelected(indexAt(event->position().toPoint()));
    if (event->button() == Qt::LeftButton) SendNotifyToDialog(this, NM_DBLCLK);
}

void ReportView::keyPressEvent(QKeyEvent* event)
{
    QTreeWidget::keyPressEvent(event);
    MarkIfSelected(currentIndex());
}

// ---- CListCtrl ----

namespace {

// topLevelItem returns null past the last row, so callers need a single null check for a missing
// view and for a row out of range at either end.
QTreeWidgetItem* Row(const ReportView* view, int row)
{
    return view && row >= 0 ? view->topLevelItem(row) : nullptr;
}

// The column must be in range: a number out of range also has no tree column and would index
// keyFormats beyond its end.
int ColumnFormat(const ReportView* view, int column)
{
    const int shown = view->TreeColumn(column);
    return shown < 0 ? view->keyFormats[static_cast<size_t>(column)]
                     : view->headerItem()->data(shown, kFormatRole).toInt();
}

// A key column's text sits on the item's column 0 under a role of its own; a key cell that was not
// set reads as empty.
QString CellText(const ReportView* view, const QTreeWidgetItem* item, int column)
{
    const int shown = view->TreeColumn(column);
    return shown < 0 ? item->data(0, kKeyTextRole + column).toString() : item->text(shown);
}

void SetCellText(const ReportView* view, QTreeWidgetItem* item, int column, const QString& text)
{
    const int shown = view->TreeColumn(column);
    if (shown < 0) {
        item->setData(0, kKeyTextRole + column, text);
    } else {
        item->setText(shown, text);
    }
}

// In a sorted list `row` is ignored and the new row goes after equal texts: "BOB" into Anna, bob,
// Carl lands at 2. Otherwise the row is clamped, so 99 in a list of 3 appends at 3. Changing a
// text later does not move its row.
int InsertPosition(const ReportView* view, int row, const QString& text)
{
    const int count = view->topLevelItemCount();
    if (!view->sortAscending) return std::clamp(row, 0, count);
    int position = 0;
    while (position < count &&
           view->topLevelItem(position)->text(0).compare(text, Qt::CaseInsensitive) <= 0) {
        ++position;
    }
    return position;
}

UINT RowState(const ReportView* view, QTreeWidgetItem* item, UINT mask)
{
    UINT state = item->data(0, kStateRole).toUInt() & ~kViewStates;
    if (item->isSelected()) state |= LVIS_SELECTED;
    // Focused means the view's current row, whether or not the list has the keyboard.
    if (view->currentItem() == item) state |= LVIS_FOCUSED;
    return state & mask;
}

void SetRowState(ReportView* view, QTreeWidgetItem* item, UINT state, UINT mask)
{
    if (mask & LVIS_SELECTED) item->setSelected((state & LVIS_SELECTED) != 0);
    if (mask & LVIS_FOCUSED) {
        if (state & LVIS_FOCUSED) {
            // NoUpdate moves the current row without selecting it, so a caller can set the focus
            // bit and leave the selection alone.
            view->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        } else if (view->currentItem() == item) {
            // Done just for the row that has the focus; clearing the bit on another row must not
            // take it away from this one.
            view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    const UINT kept = item->data(0, kStateRole).toUInt();
    const UINT own = mask & ~kViewStates;
    // Replaces the masked bits and keeps the rest: kept 1100, own 0110 and state 0010 give 1000 |
    // 0010 = 1010.
    item->setData(0, kStateRole, (kept & ~own) | (state & own));
}

}  // namespace

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width)
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        if (!view || column < 0) return -1;
        // Columns are added at the end; the program never inserts one in between.
        const int index = view->columns++;
        // Both lists are indexed by list column, so shown columns need an entry too, although
        // theirs are read from the header item.
        view->keyFormats.push_back(format);
        view->keyHeadings.push_back(ToQt(heading));
        // Width 0 makes a key column: it holds text for the program, and no later SetColumnWidth
        // shows it.
        if (width == 0) {
            view->treeColumns.push_back(-1);
            return index;
        }
        const int shown = view->shownColumns++;
        view->treeColumns.push_back(shown);
        view->setColumnCount(std::max(1, view->shownColumns));
        QTreeWidgetItem* header = view->headerItem();
        header->setText(shown, ToQt(heading));
        header->setTextAlignment(shown, ColumnAlignment(format));
        header->setData(shown, kFormatRole, format);
        // A negative width leaves the section at Qt's default size.
        if (width > 0) view->header()->resizeSection(shown, ScaledWidth(view, width));
        return index;
    });
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        if (!view || column < 0 || column >= view->columns) return FALSE;
        const int shown = view->TreeColumn(column);
        if (info->mask & LVCF_FMT) info->fmt = ColumnFormat(view, column);
        // This is the width on screen, after scaling: a column inserted at 100 with a base width
        // of 8 reads as 80. A key column reads as 0.
        if (info->mask & LVCF_WIDTH) info->cx = shown < 0 ? 0 : view->header()->sectionSize(shown);
        if (info->mask & LVCF_TEXT) {
            const QString heading = shown < 0 ? view->keyHeadings[static_cast<size_t>(column)]
                                              : view->headerItem()->text(shown);
            CopyText(heading, info->pszText, info->cchTextMax);
        }
        return TRUE;
    });
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        if (!view || column < 0 || column >= view->columns) return FALSE;
        // A key column stays hidden.
        const int shown = view->TreeColumn(column);
        if (shown < 0) return TRUE;
        QHeaderView* header = view->header();
        if (width != LVSCW_AUTOSIZE_USEHEADER) {
            header->resizeSection(shown, ScaledWidth(view, width));
            return TRUE;
        }
        // The last column is the last one with any width: with 120, 80 and 0, column 1 counts as
        // last. It then fills the list and keeps doing so through updateGeometries; an earlier
        // column is fitted to its heading once.
        bool lastShown = true;
        for (int after = shown + 1; after < view->shownColumns; ++after)
            lastShown = lastShown && header->sectionSize(after) == 0;
        if (lastShown) {
            view->fillColumn = shown;
            view->FillRest();
        } else {
            header->resizeSection(shown, header->sectionSizeHint(shown));
        }
        return TRUE;
    });
}

int CListCtrl::GetColumnWidth(int column) const
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        const int shown = view ? view->TreeColumn(column) : -1;
        return shown < 0 ? 0 : view->header()->sectionSize(shown);
    });
}

// Returns where the row ended up, which in a sorted list can differ from `row`; use that number
// for the calls that fill in the row's other cells.
int CListCtrl::InsertItem(int row, const char* text)
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        if (!view || row < 0) return -1;
        const QString name = ToQt(text);
        const int position = InsertPosition(view, row, name);
        auto* item = new QTreeWidgetItem;
        // Leaves out the editing, dragging and dropping that Qt's default flags allow.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        for (int column = 0; column < view->columns; ++column) {
            const int shown = view->TreeColumn(column);
            if (shown >= 0)
                item->setTextAlignment(shown, ColumnAlignment(ColumnFormat(view, column)));
        }
        // Tree column 0 is the first shown column, the one InsertPosition compares. The item is
        // filled before it joins the view, so it appears complete.
        item->setText(0, name);
        view->insertTopLevelItem(position, item);
        return position;
    });
}

BOOL CListCtrl::DeleteItem(int row)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        if (!Row(view, row)) return FALSE;
        // Taking the item out hands its ownership over, so it has to be deleted here.
        delete view->takeTopLevelItem(row);
        return TRUE;
    });
}

BOOL CListCtrl::DeleteAllItems()
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        if (!view) return FALSE;
        // Removes the rows but not the header, so the column tables stay valid for the next
        // filling.
        view->clear();
        return TRUE;
    });
}

int CListCtrl::GetItemCount() const
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        return view ? view->topLevelItemCount() : 0;
    });
}

BOOL CListCtrl::SetItemText(int row, int column, const char* text)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        QTreeWidgetItem* item = Row(view, row);
        if (!item || column < 0 || column >= view->columns) return FALSE;
        SetCellText(view, item, column, ToQt(text));
        return TRUE;
    });
}

CString CListCtrl::GetItemText(int row, int column) const
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        QTreeWidgetItem* item = Row(view, row);
        return item ? FromQt(CellText(view, item, column)) : CString();
    });
}

// Goes through SetItem because the data can decide the row's colour, and its LVIF_PARAM step
// repaints the whole row.
BOOL CListCtrl::SetItemData(int row, DWORD_PTR data)
{
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

// A missing row and a row whose data is 0 both give 0.
DWORD_PTR CListCtrl::GetItemData(int row) const
{
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = row;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

// Only the fields named in the mask are written, and none when the row does not exist.
BOOL CListCtrl::GetItem(LVITEM* info) const
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        QTreeWidgetItem* item = Row(view, info->iItem);
        if (!item) return FALSE;
        if (info->mask & LVIF_TEXT)
            CopyText(CellText(view, item, info->iSubItem), info->pszText, info->cchTextMax);
        if (info->mask & LVIF_IMAGE) info->iImage = item->data(0, kImageRole).toInt();
        if (info->mask & LVIF_PARAM) info->lParam = item->data(0, kDataRole).value<qlonglong>();
        if (info->mask & LVIF_STATE) info->state = RowState(view, item, info->stateMask);
        return TRUE;
    });
}

BOOL CListCtrl::SetItem(const LVITEM* info)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        QTreeWidgetItem* item = Row(view, info->iItem);
        if (!item) return FALSE;
        if (info->mask & LVIF_TEXT)
            SetCellText(view, item, info->iSubItem, ToQt(info->pszText ? info->pszText : ""));
        if (info->mask & LVIF_IMAGE) item->setData(0, kImageRole, info->iImage);
        if (info->mask & LVIF_PARAM) {
            item->setData(0, kDataRole, static_cast<qlonglong>(info->lParam));
            // The data is the colour of every cell of the row, but the view only
            // repaints the cell whose data changed.
            view->RepaintRow(item);
        }
        if (info->mask & LVIF_STATE) SetRowState(view, item, info->state, info->stateMask);
        return TRUE;
    });
}

UINT CListCtrl::GetItemState(int row, UINT mask) const
{
    LVITEM item;
    item.mask = LVIF_STATE;
    item.iItem = row;
    item.stateMask = mask;
    return GetItem(&item) ? item.state : 0;
}

BOOL CListCtrl::SetItemState(int row, UINT state, UINT mask)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        if (!view) return FALSE;
        // A state of 0 with the mask LVIS_SELECTED clears the whole selection this way; setting
        // LVIS_FOCUSED leaves the focus on the last row.
        if (row == -1) {  // every row
            for (int each = 0; each < view->topLevelItemCount(); ++each) {
                SetRowState(view, view->topLevelItem(each), state, mask);
            }
            return TRUE;
        }
        QTreeWidgetItem* item = Row(view, row);
        if (!item) return FALSE;
        SetRowState(view, item, state, mask);
        return TRUE;
    });
}

int CListCtrl::GetSelectionMark() const
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        // With nothing selected there is no row the user chose.
        const bool marked =
            view && view->selectionMark.isValid() && view->selectionModel()->hasSelection();
        return marked ? view->selectionMark.row() : -1;
    });
}

// Moves the mark without touching the selection. A row that does not exist, such as -1, gives an
// invalid index and so clears the mark. The previous mark is returned even when nothing is
// selected, unlike in GetSelectionMark.
int CListCtrl::SetSelectionMark(int row)
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        if (!view) return -1;
        const int previous = view->selectionMark.isValid() ? view->selectionMark.row() : -1;
        view->selectionMark = QPersistentModelIndex(view->model()->index(row, 0));
        return previous;
    });
}

// The search starts after `start`, so feeding each result back walks the matches: with rows 1 and
// 4 selected, -1 gives 1, 1 gives 4 and 4 gives -1. With both flags a row must be selected and
// focused; with neither the next row matches.
int CListCtrl::GetNextItem(int start, UINT flags) const
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        if (!view) return -1;
        for (int row = std::max(0, start + 1); row < view->topLevelItemCount(); ++row) {
            const UINT state = RowState(view, view->topLevelItem(row), kViewStates);
            const bool selectedOk = !(flags & LVNI_SELECTED) || (state & LVIS_SELECTED);
            const bool focusedOk = !(flags & LVNI_FOCUSED) || (state & LVIS_FOCUSED);
            if (selectedOk && focusedOk) return row;
        }
        return -1;
    });
}

int CListCtrl::HitTestScreen(CPoint screenPoint) const
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        if (!view) return -1;
        // Mapped to the viewport, not the view, because indexAt counts from below the header; a
        // point on the header or a scroll bar then falls outside the rectangle and hits no row.
        const QPoint at = view->viewport()->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
        if (!view->viewport()->rect().contains(at)) return -1;
        const QModelIndex index = view->indexAt(at);
        return index.isValid() ? index.row() : -1;
    });
}

// Draws the arrow without sorting any rows. A key column or a number out of range has no place for
// it, so the arrow is hidden.
BOOL CListCtrl::SetSortArrow(int column, BOOL ascending)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        if (!view) return FALSE;
        const int treeColumn = view->TreeColumn(column);
        QHeaderView* header = view->header();
        header->setSortIndicatorShown(treeColumn >= 0);
        if (treeColumn >= 0) {
            header->setSortIndicator(treeColumn,
                                     ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
        return TRUE;
    });
}

BOOL CListCtrl::SetBkColor(COLORREF colour)
{
    return RunOnUiThread([&]() -> BOOL {
        auto* view = WidgetAs<ReportView>(this);
        if (!view) return FALSE;
        // Kept as given, so that GetBkColor returns CLR_DEFAULT rather than the colour it stood
        // for. The palette's Base set below is also what the row delegate measures contrast
        // against, so row colours adapt to the new background.
        view->background = colour;
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, colour == CLR_DEFAULT ? QPalette().color(QPalette::Base)
                                                               : ToQColor(colour));
        view->setPalette(palette);
        return TRUE;
    });
}

COLORREF CListCtrl::GetBkColor() const
{
    return RunOnUiThread([&] {
        auto* view = WidgetAs<ReportView>(this);
        return view ? view->background : CLR_DEFAULT;
    });
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    return RunOnUiThread([&]() -> DWORD {
        auto* view = WidgetAs<ReportView>(this);
        if (!view) return 0;
        const DWORD previous = view->extendedStyle;
        // All bits are stored for GetExtendedStyle, but only LVS_EX_FULLROWSELECT changes the view
        // here.
        view->extendedStyle = style;
        view->setAllColumnsShowFocus((style & LVS_EX_FULLROWSELECT) != 0);
        return previous;
    });
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return RunOnUiThread([&]() -> DWORD {
        auto* view = WidgetAs<ReportView>(this);
        return view ? view->extendedStyle : 0;
    });
}

// Called with the list column, not the tree column; a derived list overrides it to react to
// heading clicks.
void CListCtrl::OnColumnClick(int) {}

// CLR_DEFAULT makes the row delegate leave the view's own colours. An override is asked each time
// a cell's style is prepared, so it should be quick.
COLORREF CListCtrl::GetRowTextColor(int) const
{
    return CLR_DEFAULT;
}

// An override that returns FALSE takes the list out of the focus order the next time it shows.
BOOL CListCtrl::TakesInput() const
{
    return TRUE;
}
