// Renaming a nickname in every stored kill, as killer and as victim, together with
// the counts kept beside the kills.
#pragma once

#include <vector>

#include "db/kill_db.h"
#include "platform/text_string.h"

struct NickRenameOutcome {
    // Nothing was done: an import into the database is running, here or elsewhere.
    bool importRunning = false;
    // Why each part that failed failed, in order: the rename as killer, as victim, the
    // commit. Any failure leaves the database as it was.
    std::vector<DbFailure> failures;
    // The kills that held the old nickname, as killer, as victim or as both.
    long long kills = 0;

    bool Renamed() const { return !importRunning && failures.empty(); }
};

// Replaces the old nickname by the new one in both nickname columns of the kills, in one
// transaction with the kept counts, or changes nothing. The nicknames are compared as the
// database compares nicknames (letter case aside) and stored as given. Takes the import
// lock for its time, so it never runs beside an import.
NickRenameOutcome RenameNick(CKillDb& db, const CString& newNick, const CString& oldNick);
