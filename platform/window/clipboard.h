// The system clipboard.
#pragma once

#include "platform/text_string.h"

// Puts `text` on the clipboard as plain text; its bytes are taken as Latin-1, as
// every text the windows show. Callable from any thread.
void SetClipboardText(const CString& text);
