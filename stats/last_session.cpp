#include "stats/last_session.h"

#include <cstdlib>

#include "db/kill_db.h"

namespace {

// A session row has the start and end of its kill log; rows without a start (none
// that the import writes) tell no time.
const char kNewestSessionStatement[] =
    "SELECT from_date, from_time, to_date, to_time FROM session WHERE from_date IS NOT NULL "
    "ORDER BY from_date DESC, from_time DESC LIMIT 1";

// A local moment from the database's yyyymmdd and hhmmss numbers, `extraMinutes` later
// with the seconds dropped.
CTime MinuteOf(int date, int time, int extraMinutes)
{
    return CTime(date / 10000, date / 100 % 100, date % 100, time / 10000,
                 time / 100 % 100 + extraMinutes, 0);
}

}  // namespace

std::optional<SessionRange> FindLastSession(CKillDb& db)
{
    if (!db.Execute(kNewestSessionStatement)) {
        db.CloseCursor();
        return std::nullopt;
    }
    SessionRange range;
    if (db.Fetch()) {
        const int fromDate = std::atoi(db.GetColumn(1));
        const int fromTime = std::atoi(db.GetColumn(2));
        const CString toDateText = db.GetColumn(3);
        const int toTime = std::atoi(db.GetColumn(4));
        range.found = true;
        range.from = MinuteOf(fromDate, fromTime, 0);
        // A row without an end is taken to end where it began.
        const int toDate = toDateText.IsEmpty() ? fromDate : std::atoi(toDateText.GetString());
        const int endTime = toDateText.IsEmpty() ? fromTime : toTime;
        range.to = MinuteOf(toDate, endTime, endTime % 100 == 0 ? 0 : 1);
        if (range.to < range.from) range.to = range.from;
    }
    db.CloseCursor();
    return range;
}
