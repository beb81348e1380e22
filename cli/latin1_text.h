// Nicknames and weapons are stored as the game wrote them: bytes, read as Latin-1 (as
// the window shows them). The command line speaks UTF-8.
#pragma once

#include <string>

#include "platform/text_string.h"

std::string Latin1ToUtf8(const CString& text);

// A UTF-8 argument as the database holds it: Latin-1 when every character fits,
// otherwise the bytes as given.
CString Utf8ToLatin1(const std::string& text);
