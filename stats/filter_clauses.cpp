#include "stats/filter_clauses.h"

#include "db/kill_statements.h"

CString TimeRangeClauseText(bool filterOn, const CString& fromKey, const CString& toKey)
{
    if (!filterOn) return CString();
    CString clause;
    // The days of the range, taken from the keys, let the database read only the
    // kills of those days from an index; a stored time never reaches 1000000, so
    // no kill of the range is left out.
    if (fromKey.GetLength() == 14 && toKey.GetLength() == 14 && IsDigits(fromKey) &&
        IsDigits(toKey))
        clause = " AND kdate>=" + fromKey.Left(8) + " AND kdate<=" + toKey.Left(8);
    return clause + " AND (kdate*1000000)+ktime>=" + fromKey +
           " AND (kdate*1000000)+ktime<=" + toKey;
}

CString NicknameClause(NicknameColumn column, const CString& nickname)
{
    const char* prefix = column == NicknameColumn::Winner ? " AND winner='" : " AND loser='";
    return prefix + SqlText(nickname) + "'";
}
