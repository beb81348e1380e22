/*
 * Turns a tree of menu items into a Qt menu, runs it and hands back the chosen command's id. Items
 * are gathered first through the AppendMenu calls; nothing of Qt is built until TrackPopupMenu
 * runs. That call records the texts and takes a prepared answer if there is one, and only
 * otherwise builds the widgets and waits for the user. Both walks over the tree recurse into
 * submenus.
 */
#include "platform/window/menu.h"

#include <QAbstractItemView>
#include <QMenu>

#include "platform/window/seam_state.h"
#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

namespace {

// Where a menu opened from the keyboard shows: below the focused row of a list,
// else at the window's top left corner.
QPoint KeyboardMenuPoint(QWidget* owner)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(owner)) {
        // With no current row the rectangle is not valid, and the corner of the item area serves
        // instead.
        const QRect row = view->visualRect(view->currentIndex());
        if (row.isValid()) return view->viewport()->mapToGlobal(row.bottomLeft());
        return view->viewport()->mapToGlobal(QPoint(0, 0));
    }
    return owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint();
}

// Goes depth first and skips separators: Open, a separator, then Copy with Name and Path inside
// gives Open, Copy, Name, Path.
void RecordTexts(const std::vector<CMenu::Item>& items, std::vector<CString>& texts)
{
    for (const CMenu::Item& item : items) {
        if (item.flags & MF_SEPARATOR) continue;
        texts.push_back(item.text);
        RecordTexts(item.popup, texts);
    }
}

void AddItems(QMenu& menu, const std::vector<CMenu::Item>& items)
{
    for (const CMenu::Item& item : items) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        if (item.flags & MF_POPUP) {
            QMenu* popup = menu.addMenu(ToQt(item.text));
            popup->setEnabled(!(item.flags & MF_GRAYED));
            AddItems(*popup, item.popup);
            continue;
        }
        // The part after a tab names the key, shown at the right of the command.
        const QString text = ToQt(item.text);
        // "Open\tCtrl+O" becomes the text "Open" with the key Ctrl+O.
        const qsizetype tab = text.indexOf('\t');
        QAction* action = menu.addAction(tab < 0 ? text : text.left(tab));
        if (tab >= 0) action->setShortcut(QKeySequence(text.mid(tab + 1)));
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(!(item.flags & MF_GRAYED));
        if (item.flags & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // The id travels with the action, at any depth, so TrackPopupMenu needs no table to look
        // it up.
        action->setData(item.id);
    }
}

}  // namespace

void CMenu::AppendMenu(UINT flags, UINT id, const char* text)
{
    m_items.push_back({flags, id, text ? text : "", {}});
}

void CMenu::AppendMenu(UINT flags, const CMenu& popup, const char* text)
{
    // The submenu's items are copied, so commands appended to `popup` afterwards do not show up
    // here.
    m_items.push_back({flags | MF_POPUP, 0, text ? text : "", popup.m_items});
}

UINT CMenu::TrackPopupMenu(int x, int y, CWnd* owner) const
{
    return RunOnUiThread([&]() -> UINT {
        std::vector<CString> texts;
        RecordTexts(m_items, texts);
        RecordMenu(texts);
        if (auto answer = TakeMenuAnswer()) return *answer;
        FailIfNobodyCanAnswer("A context menu");

        QWidget* ownerWidget = owner ? owner->GetWidget() : nullptr;
        QMenu menu(ownerWidget);
        AddItems(menu, m_items);
        // Both must be -1: (-1, 40) is an ordinary screen point.
        const QPoint at = x == -1 && y == -1 ? KeyboardMenuPoint(ownerWidget) : QPoint(x, y);
        QAction* chosen = menu.exec(at);
        // The menu owns its actions, so the id is read before the menu goes out of scope.
        // Dismissal gives 0, which a command's own id must therefore not be.
        return chosen ? chosen->data().toUInt() : 0U;
    });
}
