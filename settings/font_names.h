// The family name (and copyright and trademark notices) of a TrueType font file, read from
// its name table, so that the program can ask for its own font by face name.
#pragma once

#include "platform/text_string.h"

// Each field holds a zero-terminated 8-bit string; the rest of the field is zero.
struct FontNames {
    char szFaceName[1024];  // a copy of szFamily
    char szCopyright[1024];
    char szTrademark[1024];
    char szFamily[1024];
};

// 1 when a family name with 8-bit text was found. When the file cannot be mapped or is no
// TrueType-outline font, returns 0 and leaves `names` untouched; otherwise `names` is
// overwritten with what was found (empty fields where nothing was).
int ReadFontNames(const CString& path, FontNames& names);
