// File sizes as the demo list shows them.
#pragma once

#include <cstdint>

#include "platform/text_string.h"

// Whole kilobytes (the remainder dropped) with a dot between groups of three
// digits: 1023 bytes give "0", 1,234,567 bytes give "1.205".
CString FormatSizeKB(std::uint32_t bytes);
