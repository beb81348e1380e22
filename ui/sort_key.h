// Sort keys of list cells. Keys are always compared as text; a numeric column
// gets keys that are right-aligned fixed-point numbers, so that comparing the
// text orders the values.
#pragma once

#include "platform/text_string.h"

// The cell text unchanged, or with numeric the C library's reading of it as a
// number (an empty or non-number text reads 0) written with "%20.10f".
CString SortKey(const CString& text, bool numeric);

// Byte by byte as unsigned values with A-Z taken as a-z; a key that is a prefix
// of the other is less. Rows whose keys are equal under this rule may still
// trade places, since the test before a swap is exact (CString's ==).
bool SortKeyLess(const CString& a, const CString& b);
bool SortKeyGreater(const CString& a, const CString& b);
