// The statistics filter's SQL pieces. Each begins with a blank and is appended
// to a statement's WHERE condition.
#pragma once

#include <optional>

#include "db/kill_statements.h"
#include "platform/text_string.h"

enum class NicknameColumn { Winner, Loser };

// " AND (kdate*1000000)+ktime>=" from " AND (kdate*1000000)+ktime<=" to, led by
// the range's days (" AND kdate>=" ... " AND kdate<=" ...), or the empty text
// when the filter is off. The keys are moments already formatted as
// "%Y%m%d%H%M00".
CString TimeRangeClauseText(bool filterOn, const CString& fromKey, const CString& toKey);

// The first and the last day of the kills stored, as StoredDaysStatement reads them.
struct StoredDays {
    long long first = 0;
    long long last = 0;
};

// The days of a range given as 14-digit keys, cut at midnight; none when the
// filter is off, a key is not 14 digits or the range holds no day whole. Given
// the days stored, a range whose whole days are more than the stored days
// outside them is marked to be read as the counts over all time less those.
std::optional<RangeDays> WholeDaysClauses(bool filterOn, const CString& fromKey,
                                          const CString& toKey,
                                          const std::optional<StoredDays>& stored = std::nullopt);

// " AND winner='nickname'" or " AND loser='nickname'", the nickname quoted so
// that it always forms exactly one string literal.
CString NicknameClause(NicknameColumn column, const CString& nickname);
// The same condition, to be answered through the index of the statement's other
// nickname.
CString UnindexedNicknameClause(const SqlDialect& dialect, NicknameColumn column,
                                const CString& nickname);
