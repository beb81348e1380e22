// Reading the Windows registry kept by the Wine prefix.
#pragma once

#include "platform/text_string.h"

// Reads the default (unnamed) value of `key` under HKEY_CLASSES_ROOT, e.g.
// "Soldat\\DefaultIcon", from the prefix's system.reg and user.reg (the user's value
// wins). Key names match without regard to letter case. False when there is no
// prefix, no registry file, no such key or no default string value.
bool ReadClassesRootDefaultValue(const CString& key, CString& value);
