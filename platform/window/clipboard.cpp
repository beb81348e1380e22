/*
 * Hands text to Qt's clipboard on the UI thread, where Qt requires it to be used.
 */
#include "platform/window/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

void SetClipboardText(const CString& text)
{
    RunOnUiThread([&] { QGuiApplication::clipboard()->setText(ToQt(text)); });
}
