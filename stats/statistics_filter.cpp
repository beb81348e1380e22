/*
 * Turns a filter's time bounds into statement clauses and looks up nicknames in lists. The
 * nickname lookups all rest on one comparison, so an exact match, a prefix match and a reselection
 * agree on which names are equal.
 */
#include "stats/statistics_filter.h"

#include <cstdlib>

#include "stats/filter_clauses.h"

namespace {

bool BeginsWithNick(const CString& entry, const CString& prefix)
{
    if (prefix.GetLength() > entry.GetLength()) return false;
    return SameNick(entry.Left(prefix.GetLength()), prefix);
}

}  // namespace

CString MomentKey(const CTime& moment)
{
    // Fixed width with the largest unit first, so keys order as text the way their moments do.
    return moment.Format("%Y%m%d%H%M00");
}

CString TimeRangeClause(const StatisticsFilter& filter)
{
    return TimeRangeClauseText(filter.byTime, filter.fromKey, filter.toKey);
}

std::optional<RangeDays> TimeRangeDays(const StatisticsFilter& filter)
{
    return WholeDaysClauses(filter.byTime, filter.fromKey, filter.toKey);
}

std::optional<RangeDays> TimeRangeDays(CKillDb& db, const StatisticsFilter& filter)
{
    // When the range yields no whole days, the extra statement is spared.
    if (!TimeRangeDays(filter)) return std::nullopt;
    std::optional<StoredDays> stored;
    // An empty first column, like a failed statement, leaves `stored` unset.
    if (db.Execute(StoredDaysStatement()) && db.Fetch() && *db.GetColumn(1)) {
        const long long first = std::atoll(db.GetColumn(1));
        stored = StoredDays{first, std::atoll(db.GetColumn(2))};
    }
    db.CloseCursor();
    return WholeDaysClauses(filter.byTime, filter.fromKey, filter.toKey, stored);
}

bool SameNick(const CString& a, const CString& b)
{
    return a.GetLength() == b.GetLength() && a.CompareNoCase(b) == 0;
}

int FindNick(const std::vector<CString>& entries, const CString& text)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (SameNick(entries[i], text)) return static_cast<int>(i);
    }
    return -1;
}

int ResolveNick(const std::vector<CString>& entries, const CString& typed)
{
    const int exact = FindNick(entries, typed);
    if (exact >= 0) return exact;
    // Only after the exact pass: a typed "bob" finds "Bob" even when "Bobby" stands before it.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (BeginsWithNick(entries[i], typed)) return static_cast<int>(i);
    }
    return -1;
}

int ReselectNick(const std::vector<CString>& entries, const CString& wanted)
{
    if (entries.empty()) return -1;
    const int exact = wanted.IsEmpty() ? -1 : FindNick(entries, wanted);
    return exact >= 0 ? exact : 0;
}
