// The import run without windows: every kill log of the game directory goes into the
// kill database as one session, and is then deleted or set aside under a new name.
//
// Each log is stored inside one transaction: its kills, its session row and its identity
// (name and content hash, with what becomes of the file) are committed together, and
// only then is the file deleted or renamed. A run cut short anywhere leaves each log
// either fully stored or not at all; a log whose identity is already recorded is only
// disposed of, never stored a second time. Small logs share a transaction: every commit
// writes the touched index pages anew and waits for the disk, which would otherwise cost
// more than the inserts themselves.
#pragma once

#include "db/kill_db.h"
#include "platform/text_string.h"
#include "settings/settings.h"

// What the run shows and asks while it works; the main window puts it on its progress
// bar, its message boxes and its Abort button. Every call comes from the run's thread.
class ImportReporter {
public:
    virtual ~ImportReporter() = default;
    virtual void SetCaption(const CString& caption) = 0;
    virtual void SetPos(int position) = 0;
    // The range as the progress bar takes it: 16 bits each.
    virtual void SetRange(short low, short high) = 0;
    virtual void StepIt() = 0;
    // An OK message box; returns when the user has closed it.
    virtual void ShowMessage(const CString& text) = 0;
    // What the user should know that is no failure: logs that stay in place because they
    // cannot be deleted or renamed. Shown as any message unless the reporter tells them
    // apart.
    virtual void ShowNote(const CString& text) { ShowMessage(text); }
    // Asked between files only.
    virtual bool AbortRequested() = 0;
    // The logs and kills of a batch, once they are committed. Others may store kills in
    // the same database meanwhile, and a run that fails stores less than it read, so only
    // this tells what this run stored.
    virtual void KillsCommitted(int logs, int kills)
    {
        (void)logs;
        (void)kills;
    }
};

enum class ImportOutcome {
    NoKillLogs,      // nothing matched; the caption says so and the database was not touched
    Ran,             // the logs were worked through, up to the end, an abort or a failed session
    DatabaseFailed,  // the database did not take a batch; its logs stay for the next run
};

// Kills gathered in one transaction before it is committed; a log is never split, and a
// failed log, an abort and the end of the run commit at once. The import tallies the
// batch's kills as it stores them (16 bytes each) and adds them to the kept counts before
// the commit, each count in its key order. Each commit writes every page of the kept
// counts that its kills touched, and a large batch touches most of them, so the bytes
// written grow with the number of commits, not with the kills; a batch of a million kills
// keeps them within a few times the database's size.
constexpr int kImportKillsPerCommit = 1000000;
// A server whose database predates the import's batches counts each statement's kills as
// they come and keeps every statement's version of a count row until the commit; each
// later statement steps over all of them. There a batch ends after this many kills.
constexpr int kImportKillsPerServerCommit = 100000;
// Kills sent in one statement: the SQLite driver compiles every statement anew (the kill
// table's triggers with it) and a server answers each one with a round trip. Most logs fit
// in one.
constexpr int kImportKillsPerInsert = 1000;

// How an import gathers its kills into transactions; tests take small ones so that a few
// logs cross their bounds.
struct ImportBatching {
    int killsPerCommit = kImportKillsPerCommit;
    int killsPerServerCommit = kImportKillsPerServerCommit;
};

// One run at a time per database, also from other machines: a run that finds another one
// running says so in its caption and waits for it (or for an abort) before it reads a log.
// The settings are read as the run needs them: the game directory (ending with its
// separator), the nickname options for the parser and whether logs are kept as backups.
// The folder the game writes its kill logs to, below the game directory (which ends with
// its separator), written as the settings write paths.
CString KillLogFolder(const CString& soldatDir);

ImportOutcome ImportKillLogFiles(CKillDb& db, const Settings& settings, ImportReporter& reporter,
                                 ImportBatching batching = {});
