// Opening a list's context menu in the main window as the user does, with the
// menu's answer queued first.
#pragma once

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QTreeWidget>

#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"

// The middle of a row of a list, in the list's item area.
inline QPoint RowPoint(CDialog& dlg, int listId, int row)
{
    auto* view = Control<QTreeWidget>(dlg, listId);
    return view->visualItemRect(view->topLevelItem(row)).center();
}

// A right click at `at` in the item area of a list, answered with `command`.
inline void ChooseFromMenu(CDialog& dlg, int listId, QPoint at, UINT command)
{
    auto* view = Control<QTreeWidget>(dlg, listId);
    SetNextMenuChoice(command);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &click);
}

// The menu key pressed while the list has the keyboard, answered with `command`.
inline void ChooseFromMenuByKey(CDialog& dlg, int listId, UINT command)
{
    auto* view = Control<QTreeWidget>(dlg, listId);
    SetNextMenuChoice(command);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), view->mapToGlobal(QPoint()));
    QCoreApplication::sendEvent(view, &key);
}
