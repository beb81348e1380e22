#include "stats/filter_clauses.h"

#include "db/kill_statements.h"

CString TimeRangeClauseText(bool filterOn, const CString& fromKey, const CString& toKey)
{
    if (!filterOn) return CString();
    return " AND (kdate*1000000)+ktime>=" + fromKey + " AND (kdate*1000000)+ktime<=" + toKey;
}

CString NicknameClause(NicknameColumn column, const CString& nickname)
{
    const char* prefix = column == NicknameColumn::Winner ? " AND winner='" : " AND loser='";
    return prefix + SqlText(nickname) + "'";
}
