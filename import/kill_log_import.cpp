#include "import/kill_log_import.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "db/kill_statements.h"
#include "import/content_hash.h"
#include "import/kill_log_parser.h"
#include "platform/file_find.h"
#include "platform/file_operations.h"
#include "platform/local_time.h"

namespace {

const char* const kKillLogPattern = "Logs\\Kills\\KillLog*.txt";
const char* const kDeleteDisposal = "delete";
const char* const kCancelledTail =
    "'')\n\nThe import is cancled and the file will be renamed to extension ''.txt_y*''.";

CString SetAsideSuffix(int session)
{
    return FormatString("_y%d", session);
}

class ImportRun {
public:
    ImportRun(CKillDb& db, const Settings& settings, ImportReporter& reporter, int killsPerCommit)
        : m_db(db), m_settings(settings), m_reporter(reporter), m_nKillsPerCommit(killsPerCommit)
    {
    }

    ImportOutcome Run();

private:
    struct FileOutcome {
        int stored = 0;              // kills stored from the file
        bool failed = false;         // a kill or the session row was refused
        bool sessionFailed = false;  // the session row was refused: the run ends
    };

    int ReadNextSession();
    int CountFiles(const CString& pattern);
    // False when the run must end after this file.
    bool ImportFile(const CString& path, const CString& name);
    FileOutcome StoreLog(CStdioFile& file, const CString& path);
    bool StoreKill(const KillRecord& record);
    bool StoreSession(const KillLogSession& session);
    CString ChooseDisposal(bool failed, int stored) const;
    void CommitStoredLogs();
    std::optional<CString> RecordedDisposal(const CString& name, const CString& hash);
    void RecordIdentity(const CString& name, const CString& hash, const CString& disposal);
    void Dispose(const CString& path, const CString& disposal);

    CKillDb& m_db;
    const Settings& m_settings;
    ImportReporter& m_reporter;
    const int m_nKillsPerCommit;
    int m_nNextSession = 0;

    // Logs stored since the last commit, disposed of once it has succeeded.
    struct StoredLog {
        CString path;
        CString disposal;
    };
    std::vector<StoredLog> m_stored;
    int m_nStoredKills = 0;
    bool m_bTransaction = false;
    int m_nCommittedSession = 0;  // the next session number as of the last commit
};

ImportOutcome ImportRun::Run()
{
    const CString pattern = m_settings.strSoldatDir + kKillLogPattern;
    CFileFind find;
    if (!find.FindFile(pattern)) {
        m_reporter.SetCaption("No KillLog-files found");
        return ImportOutcome::NoKillLogs;
    }
    m_reporter.SetPos(0);
    m_nNextSession = m_nCommittedSession = ReadNextSession();
    m_reporter.SetCaption("Count files");
    // Truncation to 16 bits is what the progress bar takes.
    m_reporter.SetRange(0, static_cast<short>(CountFiles(pattern)));

    BOOL more = find.FindFile(pattern);
    while (more && !m_reporter.AbortRequested()) {
        more = find.FindNextFile();
        if (find.IsDots() || find.IsDirectory() || find.IsReadOnly() || find.IsSystem()) continue;
        if (!ImportFile(find.GetFilePath(), find.GetFileName())) break;
        m_reporter.StepIt();
    }
    CommitStoredLogs();
    return ImportOutcome::Ran;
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
    const CString hash = FileContentHash(path);
    if (const auto recorded = RecordedDisposal(name, hash)) {
        // Stored by an earlier run that stopped before the file was disposed of.
        Dispose(path, *recorded);
        return true;
    }
    CStdioFile file;
    if (!file.Open(path)) {
        m_reporter.ShowMessage("Cant read file ''" + path + "''");
        return true;
    }

    // Without a transaction every statement commits by itself, as it always did.
    if (!m_bTransaction) m_bTransaction = m_db.BeginTransaction();
    const FileOutcome outcome = StoreLog(file, path);
    const CString disposal = ChooseDisposal(outcome.failed, outcome.stored);
    if (outcome.stored > 0) RecordIdentity(name, hash, disposal);
    file.Close();
    m_stored.push_back({path, disposal});
    m_nStoredKills += outcome.stored;
    // A failed file is set aside at once, with what was stored before the failure.
    if (!m_bTransaction || outcome.failed || m_nStoredKills >= m_nKillsPerCommit)
        CommitStoredLogs();
    return !outcome.sessionFailed;
}

ImportRun::FileOutcome ImportRun::StoreLog(CStdioFile& file, const CString& path)
{
    KillLogSession session;
    const bool parsed = ParseKillLog(
        file, m_settings.strDefaultNick, m_settings.bJoinMultiple,
        [this](const KillRecord& record) { return StoreKill(record); }, session);
    FileOutcome outcome;
    outcome.stored = session.nStored;
    if (!parsed) {
        m_reporter.ShowMessage("Can't insert new recordset to database (File ''" + path +
                               kCancelledTail);
        outcome.failed = true;
    } else if (session.nStored > 0) {
        if (StoreSession(session)) {
            ++m_nNextSession;
        } else {
            m_reporter.ShowMessage("Can't insert kill session to database (File ''" + path +
                                   kCancelledTail);
            outcome.failed = outcome.sessionFailed = true;
        }
    }
    return outcome;
}

bool ImportRun::StoreKill(const KillRecord& record)
{
    const auto sql = KillInsertStatement(m_nNextSession, record.strDate, record.strTime,
                                         record.strKiller, record.strVictim, record.strWeapon);
    return sql && m_db.Execute(*sql);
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

void ImportRun::RecordIdentity(const CString& name, const CString& hash, const CString& disposal)
{
    // Should this fail, the kills are still kept; only the protection against a second
    // import after a cut-short disposal is missing for this file.
    m_db.Execute(ImportedLogInsertStatement(
        name, hash, static_cast<long long>(CTime::GetCurrentTime().GetTime()), disposal));
}

void ImportRun::CommitStoredLogs()
{
    std::vector<StoredLog> stored;
    stored.swap(m_stored);
    m_nStoredKills = 0;
    if (m_bTransaction) {
        m_bTransaction = false;
        if (!m_db.Commit()) {
            // Nothing of these logs is stored, so their files stay for the next run.
            m_db.Rollback();
            m_nNextSession = m_nCommittedSession;
            return;
        }
    }
    m_nCommittedSession = m_nNextSession;
    for (const StoredLog& log : stored) Dispose(log.path, log.disposal);
}

void ImportRun::Dispose(const CString& path, const CString& disposal)
{
    if (disposal == kDeleteDisposal) {
        if (!DeleteFile(path)) m_reporter.ShowMessage("Can't delete file ''" + path + "''");
        return;
    }
    const CString target = path + disposal;
    if (!MoveFile(path, target)) {
        m_reporter.ShowMessage("Can't move file ''" + path + "'' to ''" + target + "''.");
    }
}

}  // namespace

ImportOutcome ImportKillLogFiles(CKillDb& db, const Settings& settings, ImportReporter& reporter,
                                 int killsPerCommit)
{
    return ImportRun(db, settings, reporter, killsPerCommit).Run();
}
