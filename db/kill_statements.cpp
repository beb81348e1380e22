#include "db/kill_statements.h"

#include <algorithm>
#include <initializer_list>

namespace {

CString Quoted(const CString& value)
{
    return "'" + SqlText(value) + "'";
}

bool AllDigits(std::initializer_list<const CString*> numbers)
{
    return std::all_of(numbers.begin(), numbers.end(),
                       [](const CString* number) { return IsDigits(*number); });
}

}  // namespace

CString SqlText(const CString& value)
{
    CString text = value;
    text.Replace("'", "''");
    return text;
}

bool IsDigits(const CString& text)
{
    const std::string& bytes = text.str();
    return !bytes.empty() &&
           std::all_of(bytes.begin(), bytes.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

CString NextSessionStatement()
{
    return "SELECT MAX(id)+1 FROM session";
}

CString KillInsertHead()
{
    return "INSERT INTO kill (session, kdate, ktime, winner, loser, weapon) VALUES ";
}

std::optional<CString> KillRowValues(int session, const CString& date, const CString& time,
                                     const CString& winner, const CString& loser,
                                     const CString& weapon)
{
    if (!AllDigits({&date, &time})) return std::nullopt;
    return FormatString("(%d, %s, %s, '%s', '%s', '%s')", session, date.GetString(),
                        time.GetString(), SqlText(winner).GetString(), SqlText(loser).GetString(),
                        SqlText(weapon).GetString());
}

std::optional<CString> KillInsertStatement(int session, const CString& date, const CString& time,
                                           const CString& winner, const CString& loser,
                                           const CString& weapon)
{
    const auto values = KillRowValues(session, date, time, winner, loser, weapon);
    if (!values) return std::nullopt;
    return KillInsertHead() + *values;
}

std::optional<CString> SessionInsertStatement(int session, const CString& fromDate,
                                              const CString& fromTime, const CString& toDate,
                                              const CString& toTime)
{
    if (!AllDigits({&fromDate, &fromTime, &toDate, &toTime})) return std::nullopt;
    return FormatString(
        "INSERT INTO session (id, from_date, from_time, to_date, to_time) VALUES (%d, %s, %s, "
        "%s, %s)",
        session, fromDate.GetString(), fromTime.GetString(), toDate.GetString(),
        toTime.GetString());
}

CString ImportedLogDisposalStatement(const CString& fileName, const CString& contentHash)
{
    return "SELECT disposal FROM imported_log WHERE file_name='" + SqlText(fileName) +
           "' AND content_hash='" + SqlText(contentHash) + "'";
}

CString ImportedLogInsertStatement(const CString& fileName, const CString& contentHash,
                                   long long importedAt, const CString& disposal)
{
    return FormatString(
        "INSERT INTO imported_log (file_name, content_hash, imported_at, disposal) "
        "VALUES ('%s', '%s', %lld, '%s')",
        SqlText(fileName).GetString(), SqlText(contentHash).GetString(), importedAt,
        SqlText(disposal).GetString());
}

CString RenameWinnerStatement(const CString& newNick, const CString& oldNick)
{
    return "UPDATE kill SET winner=" + Quoted(newNick) + " WHERE winner=" + Quoted(oldNick);
}

CString RenameLoserStatement(const CString& newNick, const CString& oldNick)
{
    return "UPDATE kill SET loser=" + Quoted(newNick) + " WHERE loser=" + Quoted(oldNick);
}

CString KillsWithNickStatement(const CString& nick)
{
    return "SELECT COUNT(*) FROM kill WHERE winner=" + Quoted(nick) + " OR loser=" + Quoted(nick);
}

CString WinnerListStatement(const CString& timeClause)
{
    return "SELECT winner FROM kill WHERE winner<>loser" + timeClause +
           " GROUP BY winner ORDER BY winner";
}

CString LoserListStatement(const CString& timeClause, const CString& winnerClause)
{
    return "SELECT loser FROM kill WHERE winner<>loser" + timeClause + winnerClause +
           " GROUP BY loser ORDER BY loser";
}

CString WeaponListStatement()
{
    return "SELECT weapon FROM kill GROUP BY weapon ORDER BY weapon";
}

CString KillCountStatement(const CString& weapon, const CString& winnerNickClause,
                           const CString& loserNickClause, const CString& timeClause)
{
    return "SELECT COUNT(*) FROM kill WHERE weapon=" + Quoted(weapon) + " AND winner<>loser" +
           winnerNickClause + loserNickClause + timeClause;
}

CString PairCountStatement(const CString& weapon, const CString& winner, const CString& loser,
                           const CString& timeClause)
{
    return "SELECT COUNT(*) FROM kill WHERE weapon=" + Quoted(weapon) +
           " AND winner=" + Quoted(winner) + " AND loser=" + Quoted(loser) + timeClause;
}

CString SuicideCountStatement(const CString& weapon, const CString& timeClause)
{
    return "SELECT COUNT(*) FROM kill WHERE weapon=" + Quoted(weapon) + " AND winner=loser" +
           timeClause;
}

// LIMIT stands where another engine would say TOP. Both orders end with the
// enemy's name and the skill order compares the exact ratio (a quotient of two
// whole numbers as a double is correctly rounded, so equal ratios tie), so
// ties come out the same on every engine. The player's kills of each enemy are
// matched inside the outer join, so an enemy the player never killed keeps his
// row with lose 0 (a condition on b after the join would drop him, and he is
// the strongest of all).
CString TopEnemiesStatement(const SqlDialect& dialect, const CString& player,
                            const CString& timeClause)
{
    const CString who = Quoted(player);
    return " SELECT a.winner, a.won, COUNT(b.winner) AS lose, " +
           dialect.RoundedPercent("won", "won+COUNT(b.winner)") +
           " AS skill FROM"
           " (SELECT winner, COUNT(*) AS won FROM kill"
           " WHERE winner<>loser AND loser=" +
           who + " " + timeClause +
           " GROUP BY winner ORDER BY COUNT(*) DESC, winner LIMIT 100) AS a"
           " LEFT JOIN kill AS b ON a.winner=b.loser AND b.winner=" +
           who + " " + timeClause +
           " GROUP BY a.winner, a.won"
           " ORDER BY CAST(won AS DOUBLE PRECISION)/(won+COUNT(b.winner)) DESC, a.winner";
}

namespace {

// The conditions for the player's kills and for his deaths.
struct TrendSides {
    CString kills, deaths;
};

TrendSides SidesOf(const SkillTrendQuery& query)
{
    const CString who = Quoted(query.player);
    CString filters = " AND winner<>loser";
    if (query.weapon) filters += " AND weapon=" + Quoted(*query.weapon);
    filters += query.timeClause;
    TrendSides sides{"winner=" + who, "loser=" + who};
    if (query.opponent) {
        sides.kills += " AND loser=" + Quoted(*query.opponent);
        sides.deaths += " AND winner=" + Quoted(*query.opponent);
    }
    sides.kills += filters;
    sides.deaths += filters;
    return sides;
}

}  // namespace

CString SkillTrendSessionsStatement(const SkillTrendQuery& query, int limit)
{
    const TrendSides sides = SidesOf(query);
    return "SELECT DISTINCT session FROM (SELECT session FROM kill WHERE " + sides.kills +
           " UNION ALL SELECT session FROM kill WHERE " + sides.deaths + ") AS sides" +
           FormatString(" LIMIT %d", limit);
}

CString SkillTrendStatement(TrendRows rows, const SkillTrendQuery& query)
{
    const TrendSides sides = SidesOf(query);
    const CString key = rows == TrendRows::Days ? "kdate" : "session";
    const CString groups = rows == TrendRows::Days ? "kdate" : "session, kdate";
    const auto side = [&](const CString& condition, const char* kills, const char* deaths) {
        return "SELECT " + groups + ", MIN(ktime) AS first_time, " + kills + " AS kills, " +
               deaths + " AS deaths FROM kill WHERE " + condition + " GROUP BY " + groups;
    };
    return "SELECT " + key + ", kdate, MIN(first_time), SUM(kills), SUM(deaths) FROM (" +
           side(sides.kills, "COUNT(*)", "0") + " UNION ALL " +
           side(sides.deaths, "0", "COUNT(*)") + ") AS sides GROUP BY " + groups +
           " ORDER BY kdate, MIN(first_time)";
}
