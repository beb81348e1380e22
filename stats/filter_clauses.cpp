#include "stats/filter_clauses.h"

#include <algorithm>
#include <cstdlib>

#include "db/kill_statements.h"

namespace {

bool IsMomentKey(const CString& key)
{
    return key.GetLength() == 14 && IsDigits(key);
}

// A key is kdate*1000000+ktime, and a stored time has six digits at most.
constexpr long long kMomentsPerDay = 1000000;

CString MomentBounds(const CString& fromKey, const CString& toKey)
{
    return " AND (kdate*1000000)+ktime>=" + fromKey + " AND (kdate*1000000)+ktime<=" + toKey;
}

// A day's place in time, every month taken as 31 days: near enough to weigh the
// days inside a range against those outside it.
long long DayPlace(long long day)
{
    return day / 10000 * 372 + day / 100 % 100 * 31 + day % 100;
}

// Whether the stored days outside the whole days first..last are fewer than those
// inside.
bool FewerDaysOutside(long long first, long long last, const StoredDays& stored)
{
    const long long inside =
        DayPlace(std::min(last, stored.last)) - DayPlace(std::max(first, stored.first)) + 1;
    const long long outside = std::max(0LL, DayPlace(first) - DayPlace(stored.first)) +
                              std::max(0LL, DayPlace(stored.last) - DayPlace(last));
    return outside < inside;
}

}  // namespace

CString TimeRangeClauseText(bool filterOn, const CString& fromKey, const CString& toKey)
{
    if (!filterOn) return CString();
    CString clause;
    // The days of the range, taken from the keys, let the database read only the
    // kills of those days from an index; a stored time never reaches 1000000, so
    // no kill of the range is left out.
    if (IsMomentKey(fromKey) && IsMomentKey(toKey))
        clause = " AND kdate>=" + fromKey.Left(8) + " AND kdate<=" + toKey.Left(8);
    return clause + MomentBounds(fromKey, toKey);
}

std::optional<RangeDays> WholeDaysClauses(bool filterOn, const CString& fromKey,
                                          const CString& toKey,
                                          const std::optional<StoredDays>& stored)
{
    if (!filterOn || !IsMomentKey(fromKey) || !IsMomentKey(toKey)) return std::nullopt;
    const long long from = std::atoll(fromKey), to = std::atoll(toKey);
    const long long fromDay = from / kMomentsPerDay, toDay = to / kMomentsPerDay;
    // A day is whole when its first and its last possible moment lie in the range.
    const long long first = from % kMomentsPerDay == 0 ? fromDay : fromDay + 1;
    const long long last = to % kMomentsPerDay == kMomentsPerDay - 1 ? toDay : toDay - 1;
    if (first > last) return std::nullopt;
    RangeDays days;
    days.whole = FormatString(" AND kdate>=%lld AND kdate<=%lld", first, last);
    // Both sides always: a day stored after the stored days were read still lies
    // outside the range.
    days.before = FormatString(" AND kdate<%lld", first);
    days.after = FormatString(" AND kdate>%lld", last);
    days.lessOutside = stored && FewerDaysOutside(first, last, *stored);
    // Only these days' kills are read, so the condition names them alone (a
    // range of days beside it would lead the database to read every day).
    if (fromDay < first && toDay > last)
        days.part = FormatString(" AND kdate IN (%lld, %lld)", fromDay, toDay);
    else if (fromDay < first || toDay > last)
        days.part = FormatString(" AND kdate IN (%lld)", fromDay < first ? fromDay : toDay);
    if (!days.part.IsEmpty()) days.part += MomentBounds(fromKey, toKey);
    return days;
}

CString NicknameClause(NicknameColumn column, const CString& nickname)
{
    const char* prefix = column == NicknameColumn::Winner ? " AND winner='" : " AND loser='";
    return prefix + SqlText(nickname) + "'";
}

CString UnindexedNicknameClause(const SqlDialect& dialect, NicknameColumn column,
                                const CString& nickname)
{
    const CString name = column == NicknameColumn::Winner ? "winner" : "loser";
    return " AND " + dialect.UnindexedColumn(name) + "='" + SqlText(nickname) + "'";
}
