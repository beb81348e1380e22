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
#include "import/finished_logs.h"
#include "import/kill_count_tally.h"
#include "import/kill_log_parser.h"
#include "import/known_kills.h"
#include "platform/file_find.h"
#include "platform/file_operations.h"
#include "platform/local_time.h"
#include "platform/windows_path.h"

namespace {

// A log named in a message as the user finds it on disk: a Windows-style game directory
// (C:\Soldat\) becomes the Wine prefix's folder.
CString Shown(const CString& path)
{
    return ShownPath(path).c_str();
}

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
        int session = -1;            // the log's session, if it has one now
    };
    // What an earlier run recorded of a log: how far it was read, and its session.
    struct LogProgress {
        bool recorded = false;
        CString contentHash;
        long long readOffset = 0;
        int session = -1;
        CString disposal;  // empty while the game may still append to it
        // The file is another text of a log whose kills are stored (cut back, emptied and
        // written again, replaced by another copy): it is read from its start, and only
        // kills that the log's earlier texts did not give are stored. Its text gets a
        // record of its own beside theirs.
        bool storedBefore = false;
    };

    // False when the user gave up waiting.
    bool WaitForImportLock();
    int ReadNextSession();
    int CountFiles(const CString& pattern);
    void ImportFiles(const CString& pattern);
    // False when the run must end after this file.
    bool ImportFile(const CString& path, const CString& name);
    FileOutcome StoreLog(CStdioFile& file, const CString& path, const LogProgress& progress,
                         KillLogReadOn& readOn);
    // Kills are gathered and sent kImportKillsPerInsert rows to a statement.
    bool StoreKill(const KillRecord& record);
    bool FlushKills();
    // The latest kills tallied were not stored after all.
    void ForgetUnstoredKills(size_t kills);
    bool StoreSession(const KillLogSession& session);
    // False when the session row was refused.
    bool StoreSessionOf(const KillLogSession& session, const LogProgress& progress,
                        FileOutcome& outcome);
    CString ChooseDisposal(bool failed, int session) const;
    CString PendingDisposal(const LogProgress& progress) const;
    LogProgress RecordedProgress(CStdioFile& file, const CString& name);
    // Among the records of a log's name, the one of the log the file's first line names.
    LogProgress SameLog(CStdioFile& file, const std::vector<LogProgress>& recorded);
    bool RecordProgress(const CString& name, const LogProgress& previous, CStdioFile& file,
                        std::uint64_t readOffset, int session, const CString& disposal);
    // A log that cannot be disposed of because it or its folder is read-only stays, and is
    // counted for the run's one note when its disposal was chosen in this run.
    void Dispose(const CString& path, const CString& disposal, bool chosenNow);
    void NoteLogsThatStay();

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
    std::optional<FinishedLogs> m_finished;
    bool m_bDatabaseFailed = false;
    int m_nLogsThatStay = 0;  // logs stored in this run that cannot be disposed of

    struct StoredLog {
        CString path;
        CString disposal;
        bool disposalIsNew = true;  // chosen by this run, not by an earlier one
    };
    std::vector<StoredLog> m_stored;
    int m_nStoredKills = 0;
    KillRows m_pendingKills;  // kills of the current log not sent yet
    int m_nLogSession = 0;    // the session of the current log's kills
    int m_nFileKills = 0;     // kills of the current log stored so far
    bool m_bTransaction = false;
    bool m_bCountedBatch = false;  // the batch's kills are counted when it is closed
    KillCountTally m_tally;        // the counted batch's kills stored so far
    KnownKills m_knownKills;       // kills stored before from the current log's other texts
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
    // Judged once the lock is ours: another import may have disposed of logs meanwhile.
    m_finished.emplace(m_settings.strSoldatDir, pattern);
    // A database that cannot take the kills says so once, before any log is touched.
    if (BeginBatch()) ImportFiles(pattern);
    m_db.UnlockImport();
    return m_bDatabaseFailed ? ImportOutcome::DatabaseFailed : ImportOutcome::Ran;
}

void ImportRun::ImportFiles(const CString& pattern)
{
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    while (more && !m_reporter.AbortRequested()) {
        more = find.FindNextFile();
        // A read-only log is read too: a server running as another user, a folder mounted
        // read-only. It is only not disposed of.
        if (find.IsDots() || find.IsDirectory() || find.IsSystem()) continue;
        if (!ImportFile(find.GetFilePath(), find.GetFileName())) return;
        m_reporter.StepIt();
    }
    CommitBatch();
    NoteLogsThatStay();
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
        m_reporter.ShowMessage("Cant read file ''" + Shown(path) + "''");
        return true;
    }
    if (!m_bTransaction && !BeginBatch()) return false;

    const bool finished = m_finished->IsFinished(name);
    // Looked up inside the transaction that would store the log, so that no other run can
    // store it in between.
    const LogProgress progress = RecordedProgress(file, name);
    if (!progress.disposal.IsEmpty() &&
        file.Size() <= static_cast<std::uint64_t>(progress.readOffset)) {
        // Read to its end by an earlier run that did not get to dispose of it.
        file.Close();
        if (finished) Dispose(path, PendingDisposal(progress), false);
        return true;
    }
    if (progress.storedBefore && !m_knownKills.Load(m_db, progress.session) && BatchLost())
        return false;
    // What the game is writing at this moment waits for the next import.
    if (!finished) file.LimitTo(file.EndOfLastLine());
    file.Seek(static_cast<std::uint64_t>(progress.readOffset));
    KillLogReadOn readOn;
    readOn.fromStart = progress.readOffset == 0;
    readOn.finished = finished;
    const FileOutcome outcome = StoreLog(file, path, progress, readOn);
    m_knownKills.Clear();
    if (outcome.lost) return false;

    CString disposal;
    // A failed log keeps what was not stored under its set-aside name, once the game is
    // done with it.
    if (finished || outcome.failed) disposal = ChooseDisposal(outcome.failed, outcome.session);
    if ((outcome.session >= 0 || outcome.stored > 0) &&
        !RecordProgress(name, progress, file, readOn.resumeAt, outcome.session, disposal))
        return false;
    file.Close();
    // A log the game may still write to counts as read, and stays.
    m_stored.push_back({path, finished ? disposal : CString(), progress.disposal.IsEmpty()});
    m_nStoredKills += outcome.stored;
    // A failed file is set aside at once, with what was stored before the failure.
    if ((outcome.failed || m_nStoredKills >= KillsPerCommit()) && !CommitBatch()) return false;
    return !outcome.sessionFailed;
}

ImportRun::FileOutcome ImportRun::StoreLog(CStdioFile& file, const CString& path,
                                           const LogProgress& progress, KillLogReadOn& readOn)
{
    KillLogSession session;
    m_nLogSession = progress.session >= 0 ? progress.session : m_nNextSession;
    m_pendingKills = KillRows(m_db.Dialect(), m_nLogSession);
    m_nFileKills = 0;
    const bool parsed =
        ParseKillLog(
            file, m_settings.strDefaultNick, m_settings.bJoinMultiple,
            [this](const KillRecord& record) { return StoreKill(record); }, session, readOn) &&
        FlushKills();
    FileOutcome outcome;
    outcome.stored = m_nFileKills;
    outcome.session = progress.session;
    if (!parsed) {
        if (BatchLost()) {
            outcome.lost = true;
            return outcome;
        }
        m_reporter.ShowMessage("Can't insert new recordset to database (File ''" + Shown(path) +
                               kCancelledTail);
        outcome.failed = true;
    } else if (!StoreSessionOf(session, progress, outcome)) {
        if (BatchLost()) {
            outcome.lost = true;
        } else {
            m_reporter.ShowMessage("Can't insert kill session to database (File ''" + Shown(path) +
                                   kCancelledTail);
            outcome.failed = outcome.sessionFailed = true;
        }
    }
    return outcome;
}

// A log's first kills give it a session; later pieces of the log move the session's end.
bool ImportRun::StoreSessionOf(const KillLogSession& session, const LogProgress& progress,
                               FileOutcome& outcome)
{
    if (progress.session >= 0) {
        // Another text of a stored log moves the end only with kills of its own.
        if (session.strToDate.IsEmpty() || (progress.storedBefore && m_nFileKills == 0))
            return true;
        const auto sql =
            SessionEndStatement(progress.session, session.strToDate, session.strToTime);
        return sql && m_db.Execute(*sql);
    }
    if (m_nFileKills == 0) return true;
    if (!StoreSession(session)) return false;
    outcome.session = m_nNextSession++;
    return true;
}

// A record whose numbers are not all digits is refused like a kill the database refuses,
// after the kills before it.
bool ImportRun::StoreKill(const KillRecord& record)
{
    if (m_knownKills.Take(record)) return true;
    if (!m_pendingKills.Add(record.strDate, record.strTime, record.strKiller, record.strVictim,
                            record.strWeapon)) {
        FlushKills();
        return false;
    }
    if (m_bCountedBatch)
        m_tally.Add(record.strDate, record.strKiller, record.strVictim, record.strWeapon);
    return m_pendingKills.Count() < kImportKillsPerInsert || FlushKills();
}

// A statement the database refuses stores none of its rows. They are then sent one at a
// time, so that the kills before the refused one are stored and the refused one is the
// failure, as if every kill had had its own statement.
bool ImportRun::FlushKills()
{
    const KillRows rows = std::exchange(m_pendingKills, KillRows(m_db.Dialect(), m_nLogSession));
    if (rows.Count() == 0) return true;
    if (m_db.Execute(rows.Statements())) {
        m_nFileKills += rows.Count();
        return true;
    }
    // Trouble of the whole batch (a full disk, a lost connection, a row refused by a
    // statement that takes back the whole transaction) is no single row's; sent again one
    // by one outside the lost transaction, the rows would each be committed by themselves.
    if (m_db.LastFailure() != DbFailure::Refused || BatchLost()) {
        ForgetUnstoredKills(rows.Count());
        return false;
    }
    for (int row = 0; row < rows.Count(); ++row) {
        if (!m_db.Execute(rows.Statements(row))) {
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
CString ImportRun::ChooseDisposal(bool failed, int session) const
{
    if (failed) return SetAsideSuffix(m_nNextSession);
    if (m_settings.bBackupLogFiles && session >= 0) return SetAsideSuffix(session + 1);
    return kDeleteDisposal;
}

// An earlier run chose this log's disposal but did not carry it out (the folder was not
// writable, the run was cut short). A set-aside name is kept: it may hold kills that were
// not stored. A delete is carried out only when this run keeps no backups either.
CString ImportRun::PendingDisposal(const LogProgress& progress) const
{
    if (progress.disposal != kDeleteDisposal || !m_settings.bBackupLogFiles)
        return progress.disposal;
    return SetAsideSuffix(progress.session >= 0 ? progress.session + 1 : m_nNextSession);
}

// The record of this log among those of its name: the one whose read part the file begins
// with, the longest when several do (copies of one log taken at different moments). A file
// that begins with none of them but whose first line is that of a log read before (cut
// back, emptied, replaced) is another text of that log. A log of the same name made after an
// earlier one was disposed of begins otherwise (its first line holds the moment it was
// started) and is read from its start as a new log.
ImportRun::LogProgress ImportRun::RecordedProgress(CStdioFile& file, const CString& name)
{
    std::vector<LogProgress> recorded;
    // A database without these columns answers nothing: every log is new to it.
    if (m_db.Execute(ImportedLogsNamedStatement(name))) {
        while (m_db.Fetch()) {
            LogProgress log;
            log.recorded = true;
            log.contentHash = m_db.GetColumn(1);
            const CString offset = m_db.GetColumn(2);
            // Older versions read a log whole.
            log.readOffset = offset.IsEmpty() ? -1 : std::atoll(offset);
            const CString session = m_db.GetColumn(3);
            log.session = session.IsEmpty() ? -1 : std::atoi(session);
            log.disposal = m_db.GetColumn(4);
            recorded.push_back(log);
        }
    }
    m_db.CloseCursor();
    const std::uint64_t size = file.Size();
    const LogProgress* extended = nullptr;
    for (LogProgress& log : recorded) {
        if (log.readOffset < 0) log.readOffset = static_cast<long long>(size);
        if (static_cast<std::uint64_t>(log.readOffset) > size) continue;
        if (extended && extended->readOffset >= log.readOffset) continue;
        file.SeekToBegin();
        if (ContentHash(file, static_cast<std::uint64_t>(log.readOffset)) == log.contentHash)
            extended = &log;
    }
    if (extended) return *extended;
    return SameLog(file, recorded);
}

// A file whose first line is a record's (the log was emptied and the game appended to it)
// is the latest log of its name; otherwise the first line tells the moment the log was
// started, which its session keeps.
ImportRun::LogProgress ImportRun::SameLog(CStdioFile& file,
                                          const std::vector<LogProgress>& recorded)
{
    CString firstLine;
    file.SeekToBegin();
    ReadLogLine(file, firstLine);
    const bool emptied = IsSeparatorLine(firstLine);
    const KillLogStart started = KillLogStartOf(firstLine);
    const LogProgress* same = nullptr;
    for (const LogProgress& log : recorded) {
        if (log.session < 0) continue;
        if (emptied) {
            if (!same || log.session > same->session) same = &log;
            continue;
        }
        if (!m_db.Execute(SessionStartStatement(log.session))) continue;
        const bool match = m_db.Fetch() &&
                           std::atoll(m_db.GetColumn(1)) == std::atoll(started.date) &&
                           std::atoll(m_db.GetColumn(2)) == std::atoll(started.time);
        m_db.CloseCursor();
        if (match && !started.date.IsEmpty()) same = &log;
    }
    if (!same) return {};
    LogProgress other;
    other.session = same->session;
    other.storedBefore = true;
    return other;
}

// False when the batch is lost. A refused record (a database of an older layout) keeps the
// kills; only the protection against reading the log a second time is missing then.
bool ImportRun::RecordProgress(const CString& name, const LogProgress& previous, CStdioFile& file,
                               std::uint64_t readOffset, int session, const CString& disposal)
{
    ImportedLogRecord record;
    record.fileName = name;
    file.SeekToBegin();
    record.contentHash = ContentHash(file, readOffset);
    record.readOffset = static_cast<long long>(readOffset);
    record.session = session;
    record.importedAt = static_cast<long long>(CTime::GetCurrentTime().GetTime());
    record.disposal = disposal;
    const CString sql = previous.recorded ? ImportedLogUpdateStatement(record, previous.contentHash)
                                          : ImportedLogInsertStatement(record);
    return m_db.Execute(sql) || !BatchLost();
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
    m_tally.Clear();
    m_bCountedBatch = m_db.Execute(OpenImportBatchStatement(m_db.Dialect()));
    return m_bCountedBatch || !BatchLost();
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
    if (m_bCountedBatch) return m_batching.killsPerCommit;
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
    for (const StoredLog& log : stored) Dispose(log.path, log.disposal, log.disposalIsNew);
    return true;
}

bool ImportRun::BatchLost()
{
    if (!m_bTransaction) return true;  // abandoned already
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
    m_bDatabaseFailed = true;
    m_reporter.ShowMessage(TroubleMessage(failure));
}

void ImportRun::Dispose(const CString& path, const CString& disposal, bool chosenNow)
{
    if (disposal.IsEmpty()) return;
    // The suffix holds the session's number, which no earlier log was given.
    const CString target = path + disposal;
    const bool deleting = disposal == kDeleteDisposal;
    if (deleting ? DeleteFile(path) : RenameBeside(path, target)) return;
    // Its kills are stored and recorded, so a log that must stay is never read again.
    if (IsReadOnlyFile(path) || !IsFolderOfFileWritable(path)) {
        if (chosenNow) ++m_nLogsThatStay;
        return;
    }
    if (deleting) {
        m_reporter.ShowMessage("Can't delete file ''" + Shown(path) + "''");
    } else {
        m_reporter.ShowMessage("Can't move file ''" + Shown(path) + "'' to ''" + Shown(target) +
                               "''.");
    }
}

void ImportRun::NoteLogsThatStay()
{
    if (m_nLogsThatStay == 0) return;
    m_reporter.ShowNote(
        m_nLogsThatStay == 1
            ? CString("1 kill log stays in place: it or its folder is read-only, so it cannot be "
                      "deleted or renamed. Its kills are stored, and later imports read only "
                      "what is added to it.")
            : FormatString("%d kill logs stay in place: they or their folder are read-only, so "
                           "they cannot be deleted or renamed. Their kills are stored, and later "
                           "imports read only what is added to them.",
                           m_nLogsThatStay));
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
