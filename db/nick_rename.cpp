#include "db/nick_rename.h"

#include <cstdlib>

#include "db/kill_statements.h"

namespace {

void RenameInOneTransaction(CKillDb& db, const CString& newNick, const CString& oldNick,
                            NickRenameOutcome& outcome)
{
    // One transaction: a nickname renamed as winner but not as loser would split one
    // player in two, so either both columns change or neither does.
    const bool inTransaction = db.BeginTransaction();
    outcome.kills = db.Execute(KillsWithNickStatement(oldNick)) ? std::atoll(db.GetColumn(1)) : 0;
    db.CloseCursor();
    // The counts move at once only where the mark cannot outlive the transaction; with no
    // kill to rename the new nickname's counts are left as they are.
    const bool marked = inTransaction && outcome.kills > 0;
    const CString open = marked ? OpenNickRenameStatement(newNick, oldNick) : CString();
    const CString close = marked ? CloseNickRenameStatement() : CString();
    const auto run = [&](const CString& sql) { return sql.IsEmpty() || db.Execute(sql); };
    // The part as victim runs even when the part as killer failed; each failure is
    // told once.
    if (!run(open) || !run(RenameWinnerStatement(newNick, oldNick)))
        outcome.failures.push_back(db.LastFailure());
    if (!run(RenameLoserStatement(newNick, oldNick)) || !run(close))
        outcome.failures.push_back(db.LastFailure());
    if (outcome.failures.empty() && inTransaction && !db.Commit())
        outcome.failures.push_back(db.LastFailure());
    if (!outcome.failures.empty() && inTransaction) db.Rollback();
}

}  // namespace

NickRenameOutcome RenameNick(CKillDb& db, const CString& newNick, const CString& oldNick)
{
    NickRenameOutcome outcome;
    // An import keeps counts per nickname as it stores kills, and a rename rewrites them:
    // the two never run at once (on a server they would wait for each other's rows and
    // one of them be cancelled).
    if (db.TryLockImport() == ImportLock::HeldElsewhere) {
        outcome.importRunning = true;
        return outcome;
    }
    RenameInOneTransaction(db, newNick, oldNick, outcome);
    db.UnlockImport();
    return outcome;
}
