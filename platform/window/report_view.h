// The widget behind a report-view list: a flat tree view that keeps the
// list's selection mark, its column count and styles, asks the bound list for
// row colours, and tells the dialog about double and right clicks.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <vector>

#include "platform/window/window_types.h"

class CListCtrl;

class ReportView : public QTreeWidget {
    Q_OBJECT
public:
    ReportView(QWidget* parent, bool singleSelection, bool sortAscending);

    CListCtrl* List() const;
    COLORREF RowColour(int row) const;
    void RepaintRow(QTreeWidgetItem* item);
    // Widens the filling column to the rest of the list's width.
    void FillRest();

    // The tree column that shows a list column, or -1 for a key column: one made
    // with width 0, which holds data the list sorts by and shows nowhere, so a
    // screen reader does not read it either.
    int TreeColumn(int column) const;
    // The list column shown in a tree column.
    int ListColumn(int treeColumn) const;

    QPersistentModelIndex selectionMark;
    bool sortAscending;
    int columns = 0;                   // the list's own count, key columns included
    int shownColumns = 0;              // the tree's columns (the tree always has at least one)
    std::vector<int> treeColumns;      // per list column: TreeColumn's answer
    std::vector<int> keyFormats;       // per list column: the format of a key column
    std::vector<QString> keyHeadings;  // per list column: the heading of a key column
    DWORD extendedStyle = 0;
    COLORREF background = CLR_DEFAULT;
    int fillColumn = -1;  // the tree column that fills the rest of the width, or -1

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;

private:
    void MarkIfSelected(const QModelIndex& index);
};
