/*
 * Gives Qt widgets the behaviour of the Windows button, combo box and edit controls. Each
 * operation runs on the UI thread, where it asks for the bound widget as the Qt class it needs. If
 * that yields null, the call does nothing or returns a neutral result: unchecked, CB_ERR, a count
 * of 0 or an empty string. Edit controls may be single-line or multi-line, and the methods pick
 * the branch by widget type.
 */
#include "platform/window/controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

// ---- CButton ----

int CButton::GetCheck() const
{
    return RunOnUiThread([&] {
        auto* button = WidgetAs<QAbstractButton>(this);
        return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    });
}

void CButton::SetCheck(int check)
{
    RunOnUiThread([&] {
        auto* button = WidgetAs<QAbstractButton>(this);
        if (!button) return;
        // Unticking one of a group of radio buttons is allowed here, as on Windows;
        // Qt's exclusive group would refuse it.
        const bool exclusive = button->autoExclusive();
        // When ticking, exclusivity stays on so that Qt unticks the rest of the group.
        button->setAutoExclusive(exclusive && check == BST_CHECKED);
        button->setChecked(check == BST_CHECKED);
        button->setAutoExclusive(exclusive);
    });
}

// ---- CComboBox ----

namespace {

// Searches circularly, beginning after startAfter and ending with startAfter itself: with four
// entries and startAfter 2 the order is 3, 0, 1, 2, and -1 begins at entry 0. An empty box skips
// the loop, so there is no division by zero. Case is ignored.
int FindEntry(const QComboBox* combo, int startAfter, const QString& text, bool wholeText)
{
    const int count = combo->count();
    for (int step = 1; step <= count; ++step) {
        const int index = (startAfter + step + count) % count;
        const QString entry = combo->itemText(index);
        const bool match = wholeText ? entry.compare(text, Qt::CaseInsensitive) == 0
                                     : entry.startsWith(text, Qt::CaseInsensitive);
        if (match) return index;
    }
    return CB_ERR;
}

}  // namespace

void CComboBox::ResetContent()
{
    RunOnUiThread([&] {
        if (auto* combo = WidgetAs<QComboBox>(this)) {
            combo->clear();
            // Typed text belongs to no entry, so the field is cleared separately.
            if (combo->lineEdit()) combo->lineEdit()->clear();
        }
    });
}

int CComboBox::AddString(const char* text)
{
    return RunOnUiThread([&] {
        auto* combo = WidgetAs<QComboBox>(this);
        if (!combo) return CB_ERR;
        // Adding to an empty box must not put the entry into the edit field.
        const QString shown = combo->currentText();
        combo->addItem(ToQt(text));
        // Qt selects the first entry added to an empty box on its own. That is undone here, and
        // text the user had typed is put back.
        if (combo->count() == 1) {
            combo->setCurrentIndex(-1);
            if (combo->lineEdit()) combo->lineEdit()->setText(shown);
        }
        return combo->count() - 1;
    });
}

int CComboBox::GetCount() const
{
    return RunOnUiThread([&] {
        auto* combo = WidgetAs<QComboBox>(this);
        return combo ? combo->count() : 0;
    });
}

int CComboBox::GetCurSel() const
{
    return RunOnUiThread([&] {
        auto* combo = WidgetAs<QComboBox>(this);
        return combo ? combo->currentIndex() : CB_ERR;
    });
}

// An index past the end changes nothing and returns CB_ERR. A negative index clears the selection
// and also returns CB_ERR, so after -1 that result is no failure.
int CComboBox::SetCurSel(int index)
{
    return RunOnUiThread([&] {
        auto* combo = WidgetAs<QComboBox>(this);
        if (!combo || index >= combo->count()) return CB_ERR;
        combo->setCurrentIndex(index);
        if (index < 0 && combo->lineEdit()) combo->lineEdit()->clear();
        return index < 0 ? CB_ERR : index;
    });
}

CString CComboBox::GetLBText(int index) const
{
    return RunOnUiThread([&] {
        auto* combo = WidgetAs<QComboBox>(this);
        return combo ? FromQt(combo->itemText(index)) : CString();
    });
}

void CComboBox::GetLBText(int index, CString& text) const
{
    text = GetLBText(index);
}

int CComboBox::FindStringExact(int startAfter, const char* text) const
{
    return RunOnUiThread([&] {
        auto* combo = WidgetAs<QComboBox>(this);
        return combo ? FindEntry(combo, startAfter, ToQt(text), true) : CB_ERR;
    });
}

int CComboBox::FindString(int startAfter, const char* prefix) const
{
    return RunOnUiThread([&] {
        auto* combo = WidgetAs<QComboBox>(this);
        return combo ? FindEntry(combo, startAfter, ToQt(prefix), false) : CB_ERR;
    });
}

int CComboBox::SelectString(int startAfter, const char* prefix)
{
    // Search and selection share one UI-thread call, so the entries can't change between them.
    // Without a match the selection stays.
    return RunOnUiThread([&] {
        const int index = FindString(startAfter, prefix);
        return index == CB_ERR ? CB_ERR : SetCurSel(index);
    });
}

// ---- CEdit ----

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    // A negative start removes the selection and a negative end means the end of the text, so 0
    // and -1 select everything.
    RunOnUiThread([&] {
        if (auto* line = WidgetAs<QLineEdit>(this)) {
            const int length = static_cast<int>(line->text().size());
            if (start < 0) {
                line->deselect();
            } else {
                const int stop = end < 0 ? length : std::min(end, length);
                line->setSelection(start, stop - start);
            }
        } else if (auto* box = WidgetAs<QPlainTextEdit>(this)) {
            QTextCursor cursor = box->textCursor();
            // Qt counts the closing paragraph mark as a character: "abc" counts 4, and its last
            // position is 3.
            const int length = box->document()->characterCount() - 1;
            if (start < 0) {
                cursor.clearSelection();
            } else {
                // The first call places cursor and anchor together; the second moves just the
                // cursor, which makes the selection. Both are clamped because Qt refuses positions
                // past the end.
                cursor.setPosition(std::min(start, length));
                cursor.setPosition(end < 0 ? length : std::min(end, length),
                                   QTextCursor::KeepAnchor);
            }
            // textCursor() returned a copy, so the change shows only once it is set back.
            box->setTextCursor(cursor);
            if (!noScroll) box->ensureCursorVisible();
        }
    });
}

void CEdit::LimitText(int maxChars)
{
    // Zero or less restores QLineEdit's default limit. Multi-line boxes are left as they are.
    RunOnUiThread([&] {
        if (auto* line = WidgetAs<QLineEdit>(this))
            line->setMaxLength(maxChars > 0 ? maxChars : 32767);
    });
}

void CEdit::LineScroll(int lines, int chars)
{
    RunOnUiThread([&] {
        if (auto* box = WidgetAs<QPlainTextEdit>(this)) {
            // This bar counts in lines, and setValue clamps, so scrolling too far stops at the
            // first or last position.
            box->verticalScrollBar()->setValue(box->verticalScrollBar()->value() + lines);
            box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->value() + chars);
        }
    });
}

void CEdit::ScrollCaret()
{
    RunOnUiThread([&] {
        if (auto* box = WidgetAs<QPlainTextEdit>(this)) box->ensureCursorVisible();
    });
}

void CEdit::SetReadOnly(BOOL readOnly)
{
    RunOnUiThread([&] {
        if (auto* line = WidgetAs<QLineEdit>(this)) line->setReadOnly(readOnly != FALSE);
        if (auto* box = WidgetAs<QPlainTextEdit>(this)) box->setReadOnly(readOnly != FALSE);
    });
}
