/*
 * Builds the sort key of a cell and compares two keys as text, ignoring case.
 */
#include "ui/sort_key.h"

#include <cstdlib>

CString SortKey(const CString& text, bool numeric)
{
    if (!numeric) return text;
    // The padding puts 9 before 10: a blank is compared with the 1.
    return FormatString("%20.10f", std::strtod(text.GetString(), nullptr));
}

bool SortKeyLess(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) < 0;
}

bool SortKeyGreater(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) > 0;
}
