#include "tools/benchmark_support.h"

#include <cstdio>
#include <cstdlib>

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

bool InsertWithoutParsing(CKillDb& db, const std::vector<ExpectedKill>& kills,
                          const std::vector<ExpectedSession>& sessions)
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
        CString sql;
        int rows = 0;
        for (; next < kills.size() && kills[next].file == s.file; ++next) {
            const ExpectedKill& k = kills[next];
            const auto values =
                KillRowValues(session, FormatString("%d", k.kdate), FormatString("%d", k.ktime),
                              k.winner.c_str(), k.loser.c_str(), k.weapon.c_str());
            if (!values) return false;
            if (!openBatch.IsEmpty())
                tally.Add(FormatString("%d", k.kdate), k.winner.c_str(), k.loser.c_str(),
                          k.weapon.c_str());
            sql += (rows == 0 ? KillInsertHead() : CString(", ")) + *values;
            if (++rows == kImportKillsPerInsert) {
                if (!db.Execute(sql)) return false;
                sql.Empty();
                rows = 0;
            }
        }
        if (rows > 0 && !db.Execute(sql)) return false;
        const auto insert = SessionInsertStatement(
            session++, FormatString("%d", s.fromDate), FormatString("%d", s.fromTime),
            FormatString("%d", s.toDate), FormatString("%d", s.toTime));
        if (!insert || !db.Execute(*insert)) return false;
    }
    return (openBatch.IsEmpty() || tally.CloseBatch(db)) && db.Commit();
}
