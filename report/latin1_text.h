// Nicknames and weapons are stored as the game wrote them: bytes, read as Latin-1 (as
// the window shows them). The command line speaks UTF-8; the way out is Latin1ToUtf8
// of export/table_text.h.
#pragma once

#include <string>

#include "platform/text_string.h"

// A UTF-8 argument as the database holds it: Latin-1 when every character fits,
// otherwise the bytes as given.
CString Utf8ToLatin1(const std::string& text);
