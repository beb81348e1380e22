#include "tools/benchmark_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "import/kill_count_tally.h"

void SilentImportReporter::ShowMessage(const CString& text)
{
    std::printf("message: %s\n", text.GetString());
}

long long CountKills(CKillDb& db)
{
    db.Execute("SELECT COUNT(*) FROM kill");
    const long long count = std::atoll(db.GetColumn(1));
    db.CloseCursor();
    return count;
}

namespace {

// The kills of one log, sent kImportKillsPerInsert to a statement in the chosen form.
class LogKills {
public:
    LogKills(CKillDb& db, int session, InsertForm form)
        : m_db(db), m_session(session), m_form(form), m_rows(db.Dialect(), session)
    {
    }
    bool Add(const ExpectedKill& k)
    {
        const CString date = FormatString("%d", k.kdate), time = FormatString("%d", k.ktime);
        if (m_form == InsertForm::ImportForm) {
            if (!m_rows.Add(date, time, k.winner.c_str(), k.loser.c_str(), k.weapon.c_str()))
                return false;
        } else {
            const auto values = KillRowValues(m_session, date, time, k.winner.c_str(),
                                              k.loser.c_str(), k.weapon.c_str());
            if (!values) return false;
            m_sql += (m_count == 0 ? KillInsertHead() : CString(", ")) + *values;
        }
        return ++m_count < kImportKillsPerInsert || Send();
    }
    bool Send()
    {
        if (m_count == 0) return true;
        m_count = 0;
        if (m_form == InsertForm::ValuesText) return m_db.Execute(std::exchange(m_sql, CString()));
        return m_db.Execute(
            std::exchange(m_rows, KillRows(m_db.Dialect(), m_session)).Statements());
    }

private:
    CKillDb& m_db;
    const int m_session;
    const InsertForm m_form;
    KillRows m_rows;
    CString m_sql;
    int m_count = 0;
};

// A transaction whose kills the database leaves to the tally, as in the import.
bool BeginBatch(CKillDb& db)
{
    return db.BeginTransaction() && db.Execute(OpenImportBatchStatement(db.Dialect()));
}

bool CommitBatch(CKillDb& db, KillCountTally& tally)
{
    return tally.CloseBatch(db) && db.Commit();
}

}  // namespace

bool InsertWithoutParsing(CKillDb& db, const std::vector<ExpectedKill>& kills,
                          const std::vector<ExpectedSession>& sessions, InsertForm form)
{
    // The kills are counted as the import counts them: tallied as they are sent, and added
    // to the counts once, when the batch closes.
    if (!BeginBatch(db)) return false;
    KillCountTally tally;
    int session = 0;
    int uncommitted = 0;
    size_t next = 0;  // kills come file by file, in the order of the sessions
    for (const ExpectedSession& s : sessions) {
        LogKills log(db, session, form);
        for (; next < kills.size() && kills[next].file == s.file; ++next) {
            const ExpectedKill& k = kills[next];
            if (!log.Add(k)) return false;
            ++uncommitted;
            tally.Add(FormatString("%d", k.kdate), k.winner.c_str(), k.loser.c_str(),
                      k.weapon.c_str());
        }
        if (!log.Send()) return false;
        const auto insert = SessionInsertStatement(
            session++, FormatString("%d", s.fromDate), FormatString("%d", s.fromTime),
            FormatString("%d", s.toDate), FormatString("%d", s.toTime));
        if (!insert || !db.Execute(*insert)) return false;
        // The import commits after the log that fills a batch.
        if (form == InsertForm::ImportForm && uncommitted >= kImportKillsPerCommit) {
            if (!CommitBatch(db, tally) || !BeginBatch(db)) return false;
            uncommitted = 0;
        }
    }
    return CommitBatch(db, tally);
}

ServerDatabases::~ServerDatabases()
{
    for (const std::string& name : m_made) OnServer("DROP DATABASE " + name + " WITH (FORCE)");
}

bool ServerDatabases::Available()
{
    return std::getenv("FRAGORA_TEST_PG_SOCKET") && std::getenv("FRAGORA_TEST_PG_DRIVER");
}

// Through the driver itself rather than the data source, so that the process's own ODBC
// configuration does not matter.
CString ServerDatabases::ConnectionText(const std::string& database)
{
    return ("Driver=" + std::string(std::getenv("FRAGORA_TEST_PG_DRIVER")) + ";Servername=" +
            std::getenv("FRAGORA_TEST_PG_SOCKET") + ";UID=admin;Database=" + database)
        .c_str();
}

std::string ServerDatabases::Name(const std::string& name)
{
    return "fragora_benchmark_" + name;
}

bool ServerDatabases::Open(const std::string& name, CKillDb& db)
{
    const std::string database = Name(name);
    OnServer("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    if (!OnServer("CREATE DATABASE " + database)) return false;
    m_made.push_back(database);
    return db.OpenConnection(ConnectionText(database)) &&
           CreateKillTables(db) == DatabaseCreation::Created;
}

bool ServerDatabases::OnServer(const std::string& sql)
{
    CKillDb db;
    return db.OpenConnection(ConnectionText("postgres")) && db.Execute(sql.c_str());
}

double ServerProcessorSeconds(CKillDb& db)
{
    if (!db.Execute("SELECT pg_backend_pid()")) return -1;
    const std::string pid = db.GetColumn(1);
    db.CloseCursor();
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return -1;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    // After the name: state is the first field; utime and stime the 12th and 13th.
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) ticks += std::atoll(field.c_str());
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
