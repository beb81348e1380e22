// The time range of the newest play session, for the time filter's "Last session".
#pragma once

#include <optional>

#include "platform/local_time.h"

class CKillDb;

struct SessionRange {
    bool found = false;  // false: the database holds no session with a time
    CTime from;
    CTime to;
};

// The session whose kill log began last, its ends widened to whole minutes (the start
// cut to its minute, the end raised to the next one) so that the time filter, which
// reads its bounds to the minute, holds every kill of the session. Nothing when the
// statement failed.
std::optional<SessionRange> FindLastSession(CKillDb& db);
