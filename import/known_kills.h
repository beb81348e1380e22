// The kills already stored from a log, for a reading of another text of that log: a log
// cut back, emptied and written again, replaced by an older or newer copy. Such a text is
// read from its start, and only the kills that its earlier texts did not give are stored.
#pragma once

#include <map>
#include <string>

#include "db/kill_db.h"
#include "import/kill_log_parser.h"

class KnownKills {
public:
    // The kills of the log's session; false when the database did not answer.
    bool Load(CKillDb& db, int session);
    // True when the record is one of the known kills, which it then uses up: a log may
    // hold the same kill twice (two kills within one second), and each counts once.
    bool Take(const KillRecord& record);
    void Clear() { m_kills.clear(); }

private:
    std::map<std::string, int> m_kills;  // kill by its key, how many times
};
