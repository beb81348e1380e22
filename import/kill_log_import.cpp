#include "import/kill_log_import.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "import/content_hash.h"
#include "import/kill_count_tally.h"
#include "import/kill_log_parser.h"
#include "platform/file_find.h"
#include "platform/file_operations.h"
#include "platform/local_time.h"

namespace {

constexpr std::chrono::milliseconds kImportLockRetry{250};
const char* const kKillLogPattern = "KillLog*.txt";
const char* const kDeleteDisposal = "delete";
const char* const kCancelledTail =
    "'')\n\nThe import is cancled and the file will be renamed to extension ''.txt_y*''.";
const char* const kLogsStayTail =
    "\n\nThe kill logs whose kills were not stored stay in place for the next import.";

CString SetAsideSuffix(int session)
{
    return FormatString("_y%d", session);
}

// The one message for a batch of logs that the database did not take.
CString TroubleMessage(DbFailure failure)
{
    switch (failure) {
        case DbFailure::InUse:
            return CString(
                       "The database is in use by another program, and Fragora could not wait "
                       "any longer to store the kills.") +
                   kLogsStayTail + " Import again when the other program has finished.";
        case DbFailure::ReadOnly:
            return CString(
                       "The database cannot be written: the database file or its folder is "
                       "read-only, so no kill could be stored.") +
                   kLogsStayTail;
        case DbFailure::DiskFull:
            return CString("The database could not store the kills: the disk is full.") +
                   kLogsStayTail + " Import again when there is space.";
        case DbFailure::ConnectionLost:
            return CString(
                       "The connection to the database server was lost (is the server "
                       "running?), so the kills of the logs read since the last commit were "
                       "not stored.") +
                   kLogsStayTail;
        case DbFailure::NotADatabase:
            return CString("The database file is no database at all, so no kill could be stored.") +
                   kLogsStayTail;
        default:
            return CString("The database could not store the kills: the disk may be failing.") +
                   kLogsStayTail;
    }
}

class ImportRun {
public:
    ImportRun(CKillDb& db, const Settings& settings, ImportReporter& reporter,
              ImportBatching batching)
        : m_db(db),
          m_settings(settings),
          m_reporter(reporter),
          m_batching(batching),
          m_pendingKills(db.Dialect(), 0)
    {
    }

    ImportOutcome Run();

private:
    struct FileOutcome {
        int stored = 0;              // kills stored from the file
        bool failed = false;         // a kill or the session row was refused
        bool sessionFailed = false;  // the session row was refused: the run ends
        bool lost = false;           // the database lost the batch: the run ends
    };

    // False when the user gave up waiting.
    bool WaitForImportLock();
    int ReadNextSession();
    int CountFiles(const CString& pattern);
    void ImportFiles(const CString& pattern);
    // False when the run must end after this file.
    bool ImportFile(const CString& path, const CString& name);
    FileOutcome StoreLog(CStdioFile& file, const CString& path);
    // Kills are gathered and sent kImportKillsPerInsert rows to a statement.
    bool StoreKill(const KillRecord& record);
    bool FlushKills();
    // The latest kills tallied were not stored after all.
    void ForgetUnstoredKills(size_t kills);
    bool Send(const BoundStatement& statement);
    bool StoreSession(const KillLogSession& session);
    CString ChooseDisposal(bool failed, int stored) const;
    std::optional<CString> RecordedDisposal(const CString& name, const CString& hash);
    bool RecordIdentity(const CString& name, const CString& hash, const CString& disposal);
    void Dispose(const CString& path, const CString& disposal);

    // The batch: logs stored in one transaction, disposed of once it is committed.
    bool BeginBatch();
    bool OpenCountedBatch();
    // Brings the kept counts up to date with the kills stored in this transaction.
    bool CountStoredKills();
    bool CommitBatch();
    int KillsPerCommit() const;
    // After a failed statement: true when the batch is gone (the engine rolled it back or
    // will not take it), which ends the run; false for a statement refused by itself.
    bool BatchLost();
    void AbandonBatch(DbFailure failure);

    CKillDb& m_db;
    const Settings& m_settings;
    ImportReporter& m_reporter;
    const ImportBatching m_batching;
    int m_nNextSession = 0;

    struct StoredLog {
        CString path;
        CString disposal;
    };
    std::vector<StoredLog> m_stored;
    int m_nStoredKills = 0;
    KillRows m_pendingKills;  // kills of the current log not sent yet
    int m_nFileKills = 0;     // kills of the current log stored so far
    bool m_bTransaction = false;
    bool m_bCountedBatch = false;  // the batch's kills are counted when it is closed
    KillCountTally m_tally;        // the counted batch's kills stored so far
};

ImportOutcome ImportRun::Run()
{
    const CString pattern = KillLogFolder(m_settings.strSoldatDir) + "\\" + kKillLogPattern;
    CFileFind find;
    if (!find.FindFile(pattern)) {
        m_reporter.SetCaption("No KillLog-files found");
        return ImportOutcome::NoKillLogs;
    }
    // Another program's database would take no kill, and every log would be set aside.
    const CString notKillDatabase = NotAKillDatabaseMessage(m_db);
    if (!notKillDatabase.IsEmpty()) {
        m_reporter.ShowMessage(notKillDatabase +
                               "\n\nNo kill log was read; they all stay in place.");
        return ImportOutcome::Ran;
    }
    m_reporter.SetPos(0);
    if (!WaitForImportLock()) return ImportOutcome::Ran;
    m_reporter.SetCaption("Count files");
    // Truncation to 16 bits is what the progress bar takes.
    m_reporter.SetRange(0, static_cast<short>(CountFiles(pattern)));
    // A database that cannot take the kills says so once, before any log is touched.
    if (BeginBatch()) ImportFiles(pattern);
    m_db.UnlockImport();
    return ImportOutcome::Ran;
}

void ImportRun::ImportFiles(const CString& pattern)
{
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    while (more && !m_reporter.AbortRequested()) {
        more = find.FindNextFile();
        if (find.IsDots() || find.IsDirectory() || find.IsReadOnly() || find.IsSystem()) continue;
        if (!ImportFile(find.GetFilePath(), find.GetFileName())) return;
        m_reporter.StepIt();
    }
    CommitBatch();
}

// Members of a clan import into one database, each from their own game: an import that
// finds another one running waits for it instead of giving up, so that both are stored.
// The other import may take any time, so the wait asks about an abort as it goes.
bool ImportRun::WaitForImportLock()
{
    if (m_db.TryLockImport() == ImportLock::Taken) return true;
    m_reporter.SetCaption("Waiting for another import into this database to finish");
    do {
        if (m_reporter.AbortRequested()) return false;
        std::this_thread::sleep_for(kImportLockRetry);
    } while (m_db.TryLockImport() == ImportLock::HeldElsewhere);
    return true;
}

int ImportRun::ReadNextSession()
{
    m_db.Execute(NextSessionStatement());
    // An empty table gives NULL, which reads as the empty text and so as 0.
    const int next = std::atoi(m_db.GetColumn(1));
    m_db.CloseCursor();
    return next;
}

int ImportRun::CountFiles(const CString& pattern)
{
    CFileFind find;
    int count = 0;
    for (BOOL more = find.FindFile(pattern); more; ++count) more = find.FindNextFile();
    return count;
}

bool ImportRun::ImportFile(const CString& path, const CString& name)
{
    m_reporter.SetCaption("Parsing file " + name);
    CStdioFile file;
    if (!file.Open(path)) {
        m_reporter.ShowMessage("Cant read file ''" + path + "''");
        return true;
    }
    if (file.IsBeingWritten()) {
        // What is read now would not be all the log will hold, and the rest would be lost
        // with the file; once the game has closed it a later run takes it whole.
        m_reporter.ShowMessage("The file ''" + path +
                               "'' is still being written by another program (is Soldat "
                               "running?).\n\nIt was not imported and stays in place for the "
                               "next import.");
        return true;
    }
    if (!m_bTransaction && !BeginBatch()) return false;

    const CString hash = ContentHash(file);
    file.SeekToBegin();
    // Checked inside the transaction that would store the log, so that no other run can
    // store it in between.
    if (const auto recorded = RecordedDisposal(name, hash)) {
        // Stored by an earlier run that stopped before the file was disposed of.
        file.Close();
        Dispose(path, *recorded);
        return true;
    }

    const FileOutcome outcome = StoreLog(file, path);
    file.Close();
    if (outcome.lost) return false;
    const CString disposal = ChooseDisposal(outcome.failed, outcome.stored);
    if (outcome.stored > 0 && !RecordIdentity(name, hash, disposal)) return false;
    m_stored.push_back({path, disposal});
    m_nStoredKills += outcome.stored;
    // A failed file is set aside at once, with what was stored before the failure.
    if ((outcome.failed || m_nStoredKills >= KillsPerCommit()) && !CommitBatch()) return false;
    return !outcome.sessionFailed;
}

ImportRun::FileOutcome ImportRun::StoreLog(CStdioFile& file, const CString& path)
{
    KillLogSession session;
    m_pendingKills = KillRows(m_db.Dialect(), m_nNextSession);
    m_nFileKills = 0;
    const bool parsed =
        ParseKillLog(
            file, m_settings.strDefaultNick, m_settings.bJoinMultiple,
            [this](const KillRecord& record) { return StoreKill(record); }, session) &&
        FlushKills();
    FileOutcome outcome;
    outcome.stored = m_nFileKills;
    if (!parsed) {
        if (BatchLost()) {
            outcome.lost = true;
            return outcome;
        }
        m_reporter.ShowMessage("Can't insert new recordset to database (File ''" + path +
                               kCancelledTail);
        outcome.failed = true;
    } else if (m_nFileKills > 0) {
        if (StoreSession(session)) {
            ++m_nNextSession;
        } else if (BatchLost()) {
            outcome.lost = true;
        } else {
            m_reporter.ShowMessage("Can't insert kill session to database (File ''" + path +
                                   kCancelledTail);
            outcome.failed = outcome.sessionFailed = true;
        }
    }
    return outcome;
}

// A record whose numbers are not all digits is refused like a kill the database refuses,
// after the kills before it.
bool ImportRun::StoreKill(const KillRecord& record)
{
    if (!m_pendingKills.Add(record.strDate, record.strTime, record.strKiller, record.strVictim,
                            record.strWeapon)) {
        FlushKills();
        return false;
    }
    if (m_bCountedBatch)
        m_tally.Add(record.strDate, record.strKiller, record.strVictim, record.strWeapon);
    return m_pendingKills.Count() < kImportKillsPerInsert || FlushKills();
}

bool ImportRun::Send(const BoundStatement& statement)
{
    return statement.parameter ? m_db.Execute(statement.sql, *statement.parameter)
                               : m_db.Execute(statement.sql);
}

// A statement the database refuses stores none of its rows. They are then sent one at a
// time, so that the kills before the refused one are stored and the refused one is the
// failure, as if every kill had had its own statement.
bool ImportRun::FlushKills()
{
    const KillRows rows = std::exchange(m_pendingKills, KillRows(m_db.Dialect(), m_nNextSession));
    if (rows.Count() == 0) return true;
    if (Send(rows.Statement())) {
        m_nFileKills += rows.Count();
        return true;
    }
    // Trouble of the whole batch (a full disk, a lost connection) is no single row's.
    if (m_db.LastFailure() != DbFailure::Refused) {
        ForgetUnstoredKills(rows.Count());
        return false;
    }
    for (int row = 0; row < rows.Count(); ++row) {
        if (!Send(rows.Statement(row))) {
            ForgetUnstoredKills(rows.Count() - row);
            return false;
        }
        ++m_nFileKills;
    }
    return true;
}

void ImportRun::ForgetUnstoredKills(size_t kills)
{
    if (m_bCountedBatch) m_tally.ForgetLatest(kills);
}

bool ImportRun::StoreSession(const KillLogSession& session)
{
    const auto sql =
        SessionInsertStatement(m_nNextSession, session.strFromDate, session.strFromTime,
                               session.strToDate, session.strToTime);
    return sql && m_db.Execute(*sql);
}

// A failed file is set aside with the number its session would have had; a backup with
// the next number after its own session, since that one is already counted.
CString ImportRun::ChooseDisposal(bool failed, int stored) const
{
    if (failed || (m_settings.bBackupLogFiles && stored > 0)) return SetAsideSuffix(m_nNextSession);
    return kDeleteDisposal;
}

std::optional<CString> ImportRun::RecordedDisposal(const CString& name, const CString& hash)
{
    // A database without the identity table answers with the empty text: not recorded.
    m_db.Execute(ImportedLogDisposalStatement(name, hash));
    const CString disposal = m_db.GetColumn(1);
    m_db.CloseCursor();
    if (disposal.IsEmpty()) return std::nullopt;
    return disposal;
}

// False when the batch is lost. A refused record (a database without the identity table)
// keeps the kills; only the protection against a second import after a cut-short disposal
// is missing for this file then.
bool ImportRun::RecordIdentity(const CString& name, const CString& hash, const CString& disposal)
{
    return m_db.Execute(ImportedLogInsertStatement(
               name, hash, static_cast<long long>(CTime::GetCurrentTime().GetTime()), disposal)) ||
           !BatchLost();
}

bool ImportRun::BeginBatch()
{
    // The write access is claimed at once, so that a database that is read-only or held
    // by another program is found before a log is read.
    if (!m_db.BeginTransaction()) {
        AbandonBatch(m_db.LastFailure());
        return false;
    }
    m_bTransaction = true;
    if (!m_db.ClaimWriteAccess()) {
        AbandonBatch(m_db.LastFailure());
        return false;
    }
    // Read inside the transaction: another program may have stored sessions since the
    // last batch.
    m_nNextSession = ReadNextSession();
    return OpenCountedBatch();
}

// Counting a batch's kills together, once, costs a fraction of counting each as it comes:
// the batch's mark makes the database leave its kills to the import's tally. A database
// made before batches were counted has no place for the mark and counts each kill as it
// comes.
bool ImportRun::OpenCountedBatch()
{
    const CString open = OpenImportBatchStatement(m_db.Dialect());
    m_tally.Clear();
    m_bCountedBatch = !open.IsEmpty() && m_db.Execute(open);
    return m_bCountedBatch || open.IsEmpty() || !BatchLost();
}

// Kills whose counting failed are not committed: the counts would miss them.
bool ImportRun::CountStoredKills()
{
    if (!m_bCountedBatch) return true;
    m_bCountedBatch = false;
    if (m_tally.CloseBatch(m_db)) return true;
    AbandonBatch(m_db.LastFailure());
    return false;
}

int ImportRun::KillsPerCommit() const
{
    if (!OpenImportBatchStatement(m_db.Dialect()).IsEmpty()) return m_batching.killsPerCommit;
    return std::min(m_batching.killsPerCommit, m_batching.killsPerServerCommit);
}

bool ImportRun::CommitBatch()
{
    if (!m_bTransaction) return true;
    if (!CountStoredKills()) return false;
    if (!m_db.Commit()) {
        AbandonBatch(m_db.LastFailure());
        return false;
    }
    m_bTransaction = false;
    m_reporter.KillsCommitted(static_cast<int>(m_stored.size()), m_nStoredKills);
    std::vector<StoredLog> stored;
    stored.swap(m_stored);
    m_nStoredKills = 0;
    for (const StoredLog& log : stored) Dispose(log.path, log.disposal);
    return true;
}

bool ImportRun::BatchLost()
{
    const DbFailure failure = m_db.LastFailure();
    // A statement that was never sent (a number that is not all digits) leaves no failure
    // of the database behind; it counts as refused.
    const bool refused = failure == DbFailure::Refused || failure == DbFailure::None;
    if (refused && m_db.TransactionIntact()) return false;
    AbandonBatch(failure);
    return true;
}

// Nothing of the batch is stored, so none of its logs is set aside or recorded: they all
// stay for the next run, and the user hears about it once.
void ImportRun::AbandonBatch(DbFailure failure)
{
    if (m_bTransaction) m_db.Rollback();
    m_bTransaction = false;
    m_bCountedBatch = false;
    m_tally.Clear();
    m_stored.clear();
    m_nStoredKills = 0;
    m_reporter.ShowMessage(TroubleMessage(failure));
}

void ImportRun::Dispose(const CString& path, const CString& disposal)
{
    if (disposal == kDeleteDisposal) {
        if (!DeleteFile(path)) m_reporter.ShowMessage("Can't delete file ''" + path + "''");
        return;
    }
    // The suffix holds the session's number, which no earlier log was given.
    const CString target = path + disposal;
    if (!RenameBeside(path, target)) {
        m_reporter.ShowMessage("Can't move file ''" + path + "'' to ''" + target + "''.");
    }
}

}  // namespace

CString KillLogFolder(const CString& soldatDir)
{
    return soldatDir + "Logs\\Kills";
}

ImportOutcome ImportKillLogFiles(CKillDb& db, const Settings& settings, ImportReporter& reporter,
                                 ImportBatching batching)
{
    return ImportRun(db, settings, reporter, batching).Run();
}
