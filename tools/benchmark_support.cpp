#include "tools/benchmark_support.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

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
        const BoundStatement statement =
            std::exchange(m_rows, KillRows(m_db.Dialect(), m_session)).Statement();
        return statement.parameter ? m_db.Execute(statement.sql, *statement.parameter)
                                   : m_db.Execute(statement.sql);
    }

private:
    CKillDb& m_db;
    const int m_session;
    const InsertForm m_form;
    KillRows m_rows;
    CString m_sql;
    int m_count = 0;
};

}  // namespace

bool InsertWithoutParsing(CKillDb& db, const std::vector<ExpectedKill>& kills,
                          const std::vector<ExpectedSession>& sessions, InsertForm form)
{
    if (!db.BeginTransaction()) return false;
    // The kills are counted as the import counts them: tallied as they are sent, and added
    // to the counts once, when the batch closes.
    const CString openBatch = OpenImportBatchStatement(db.Dialect());
    if (!openBatch.IsEmpty() && !db.Execute(openBatch)) return false;
    KillCountTally tally;
    int session = 0;
    size_t next = 0;  // kills come file by file, in the order of the sessions
    for (const ExpectedSession& s : sessions) {
        LogKills log(db, session, form);
        for (; next < kills.size() && kills[next].file == s.file; ++next) {
            const ExpectedKill& k = kills[next];
            if (!log.Add(k)) return false;
            if (!openBatch.IsEmpty())
                tally.Add(FormatString("%d", k.kdate), k.winner.c_str(), k.loser.c_str(),
                          k.weapon.c_str());
        }
        if (!log.Send()) return false;
        const auto insert = SessionInsertStatement(
            session++, FormatString("%d", s.fromDate), FormatString("%d", s.fromTime),
            FormatString("%d", s.toDate), FormatString("%d", s.toTime));
        if (!insert || !db.Execute(*insert)) return false;
    }
    return (openBatch.IsEmpty() || tally.CloseBatch(db)) && db.Commit();
}
