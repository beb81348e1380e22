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
        const QRect row = view->visualRect(view->currentIndex());
        if (row.isValid()) return view->viewport()->mapToGlobal(row.bottomLeft());
        return view->viewport()->mapToGlobal(QPoint(0, 0));
    }
    return owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint();
}

}  // namespace

void CMenu::AppendMenu(UINT flags, UINT id, const char* text)
{
    m_items.push_back({flags, id, text ? text : ""});
}

UINT CMenu::TrackPopupMenu(int x, int y, CWnd* owner) const
{
    return RunOnUiThread([&]() -> UINT {
        std::vector<CString> texts;
        for (const Item& item : m_items) {
            if (!(item.flags & MF_SEPARATOR)) texts.push_back(item.text);
        }
        RecordMenu(texts);
        if (auto answer = TakeMenuAnswer()) return *answer;
        FailIfNobodyCanAnswer("A context menu");

        QWidget* ownerWidget = owner ? owner->GetWidget() : nullptr;
        QMenu menu(ownerWidget);
        for (const Item& item : m_items) {
            if (item.flags & MF_SEPARATOR) {
                menu.addSeparator();
                continue;
            }
            // The part after a tab names the key, shown at the right of the command.
            const QString text = ToQt(item.text);
            const qsizetype tab = text.indexOf('\t');
            QAction* action = menu.addAction(tab < 0 ? text : text.left(tab));
            if (tab >= 0) action->setShortcut(QKeySequence(text.mid(tab + 1)));
            action->setShortcutVisibleInContextMenu(true);
            action->setEnabled(!(item.flags & MF_GRAYED));
            action->setData(item.id);
        }
        const QPoint at = x == -1 && y == -1 ? KeyboardMenuPoint(ownerWidget) : QPoint(x, y);
        QAction* chosen = menu.exec(at);
        return chosen ? chosen->data().toUInt() : 0U;
    });
}
