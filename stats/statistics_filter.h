// What a statistics run is narrowed to, and how a nickname typed by the user is
// matched against a list of nicknames read from the database.
#pragma once

#include <optional>
#include <vector>

#include "db/kill_db.h"
#include "db/kill_statements.h"
#include "platform/local_time.h"
#include "platform/text_string.h"

struct StatisticsFilter {
    bool byWinner = false;
    bool byLoser = false;
    bool byTime = false;
    CString winner;  // as resolved for the run
    CString loser;
    // Bounds of the range as 14-digit keys yyyymmddhhmm00, both inclusive.
    CString fromKey;
    CString toKey;
};

// A moment as a bound of the range: its local time to the minute, seconds 00, as
// the time pickers show no seconds.
CString MomentKey(const CTime& moment);

// The filter's time clause, or the empty text when the time filter is off.
CString TimeRangeClause(const StatisticsFilter& filter);
// The filter's range cut at midnight, when it holds a day whole.
std::optional<RangeDays> TimeRangeDays(const StatisticsFilter& filter);
// The same, marked to be read as the counts over all time less the days outside
// it when the database holds fewer of those (one more statement to learn that).
std::optional<RangeDays> TimeRangeDays(CKillDb& db, const StatisticsFilter& filter);

// Nicknames compare as the database compares, groups and counts them (SQLite's
// NOCASE, PostgreSQL's citext in the "C" collation): the letters A-Z as a-z, every
// other byte as it is. So a name with an accented small letter and the same name with
// the accented capital are two players everywhere: in the lists, in the lookup of a
// typed nickname, in the counts and on the web.
bool SameNick(const CString& a, const CString& b);

// The first entry equal to `text`, or -1.
int FindNick(const std::vector<CString>& entries, const CString& text);

// The entry a statistics run takes for a typed nickname: the first equal entry,
// else the first entry that begins with the text, else -1 (the text stands as typed).
int ResolveNick(const std::vector<CString>& entries, const CString& typed);

// The entry to select after a list was read again: the one equal to `wanted`, else
// the first one; -1 for an empty list.
int ReselectNick(const std::vector<CString>& entries, const CString& wanted);
