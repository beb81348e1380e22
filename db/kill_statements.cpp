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

// NOTE: at the largest rowid SQLite gives new rows random rowids; the batch is then not
// opened, and each kill is counted as it comes.
CString OpenImportBatchStatement(const SqlDialect& dialect)
{
    if (dialect.Engine() != SqlEngine::SQLite) return "";
    return "INSERT INTO import_batch (first_kill) SELECT first_kill FROM "
           "(SELECT COALESCE(MAX(rowid), 0) + 1 AS first_kill FROM kill) "
           "WHERE typeof(first_kill) = 'integer'";
}

CString CloseImportBatchStatement(const SqlDialect& dialect)
{
    if (dialect.Engine() != SqlEngine::SQLite) return "";
    return "DELETE FROM import_batch";
}

CString ImportBatchCountedStatement(const SqlDialect& dialect)
{
    if (dialect.Engine() != SqlEngine::SQLite) return "";
    return "UPDATE import_batch SET first_kill = (SELECT COALESCE(MAX(rowid), 0) + 1 FROM kill)";
}

namespace {

struct KeptCountTable {
    const char* name;
    const char* key;
    bool suicidesApart;
};

KeptCountTable CountTable(KeptCount count)
{
    switch (count) {
        case KeptCount::ByCombination:
            return {"kill_count", "winner, loser, weapon", false};
        case KeptCount::ByWeapon:
            return {"weapon_count", "weapon", true};
        case KeptCount::ByWinnerDay:
            return {"winner_day_count", "winner, kdate, weapon", true};
        case KeptCount::ByLoserDay:
            return {"loser_day_count", "loser, kdate, weapon", true};
        case KeptCount::ByDay:
            break;
    }
    return {"weapon_day_count", "kdate, weapon", true};
}

}  // namespace

CString CountIncrementHead(KeptCount count)
{
    const KeptCountTable table = CountTable(count);
    return CString("INSERT INTO ") + table.name + " (" + table.key +
           (table.suicidesApart ? ", kills, suicides) VALUES " : ", kills) VALUES ");
}

CString CountIncrementTail(KeptCount count)
{
    const KeptCountTable table = CountTable(count);
    const CString kept = CString(table.name) + ".";
    return CString(" ON CONFLICT (") + table.key + ") DO UPDATE SET kills = " + kept +
           "kills + excluded.kills" +
           (table.suicidesApart ? ", suicides = " + kept + "suicides + excluded.suicides" : "");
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

namespace {

// The nicknames of a column of the kept counts, in order: one index seek per
// nickname instead of a pass over every count. The walk finds them in the
// column's own order, which its steps keep (the walk's own column would sort
// by another collation). A further condition on `name` can leave some out.
CString DistinctCountedNicks(const CString& column, const CString& condition = CString())
{
    const CString next = "SELECT MIN(" + column + ") FROM kill_count WHERE winner<>loser AND ";
    return "WITH RECURSIVE nick(name, step) AS (SELECT (" + next + column +
           " IS NOT NULL), 0 UNION ALL SELECT (" + next + column +
           ">name), step+1 FROM nick WHERE name IS NOT NULL)"
           " SELECT name FROM nick WHERE name IS NOT NULL" +
           condition + " ORDER BY step";
}

// The nicknames of a column with a kill (not of oneself) in a range: each
// nickname over all time is looked up in the counts per day of the range's
// whole days, and then among the kills of the days it holds in part.
CString DistinctNicksInRange(const CString& column, const RangeDays& days)
{
    CString condition = " AND (EXISTS (SELECT 1 FROM " + column + "_day_count WHERE " + column +
                        "=name AND kills>0" + days.whole + ")";
    if (!days.part.IsEmpty()) {
        condition += " OR EXISTS (SELECT 1 FROM kill WHERE " + column + "=name AND winner<>loser" +
                     days.part + ")";
    }
    return DistinctCountedNicks(column, condition + ")");
}

// The nicknames of a column among the kills a condition picks: from the kept
// counts over all time, from the kills of a time range.
CString NickList(const CString& column, const CString& timeClause, const CString& condition)
{
    const CString source = timeClause.IsEmpty() ? " FROM kill_count" : " FROM kill";
    return "SELECT " + column + source + " WHERE winner<>loser" + timeClause + condition +
           " GROUP BY " + column + " ORDER BY " + column;
}

}  // namespace

CString WinnerListStatement(const CString& timeClause, const CString& nickClause,
                            const std::optional<RangeDays>& days)
{
    if (timeClause.IsEmpty() && nickClause.IsEmpty()) return DistinctCountedNicks("winner");
    if (days && nickClause.IsEmpty()) return DistinctNicksInRange("winner", *days);
    return NickList("winner", timeClause, nickClause);
}

CString LoserListStatement(const CString& timeClause, const CString& winnerClause,
                           const std::optional<RangeDays>& days)
{
    if (timeClause.IsEmpty() && winnerClause.IsEmpty()) return DistinctCountedNicks("loser");
    if (days && winnerClause.IsEmpty()) return DistinctNicksInRange("loser", *days);
    return NickList("loser", timeClause, winnerClause);
}

CString WeaponListStatement()
{
    return "SELECT weapon FROM weapon_count ORDER BY weapon";
}

CString WeaponCountsStatement(const CString& condition, const CString& timeClause)
{
    if (timeClause.IsEmpty() && condition.IsEmpty())
        return "SELECT weapon, kills, suicides FROM weapon_count";
    const bool counted = timeClause.IsEmpty();
    const CString one = counted ? "kills" : "1";
    return "SELECT weapon, SUM(CASE WHEN winner<>loser THEN " + one +
           " ELSE 0 END), SUM(CASE WHEN winner=loser THEN " + one + " ELSE 0 END)" +
           (counted ? " FROM kill_count" : " FROM kill") + " WHERE 1=1" + condition + timeClause +
           " GROUP BY weapon";
}

CString WeaponCountsStatement(const CString& condition, const RangeDays& days, DayCounts counts)
{
    const char* table = counts == DayCounts::Winner  ? "winner_day_count"
                        : counts == DayCounts::Loser ? "loser_day_count"
                                                     : "weapon_day_count";
    CString rows = CString("SELECT weapon, kills, suicides FROM ") + table + " WHERE 1=1" +
                   condition + days.whole;
    if (!days.part.IsEmpty()) {
        rows +=
            " UNION ALL SELECT weapon, CASE WHEN winner<>loser THEN 1 ELSE 0 END,"
            " CASE WHEN winner=loser THEN 1 ELSE 0 END FROM kill WHERE 1=1" +
            condition + days.part;
    }
    return "SELECT weapon, SUM(kills), SUM(suicides) FROM (" + rows + ") AS days GROUP BY weapon";
}

// LIMIT stands where another engine would say TOP. Both orders end with the
// enemy's name and the skill order compares the exact ratio (a quotient of two
// whole numbers as a double is correctly rounded, so equal ratios tie), so
// ties come out the same on every engine. Each side is counted once, from the
// kept counts over all time or from the kills of a time range; the outer join
// keeps an enemy the player never killed, with lose 0 (he is the strongest of
// all).
CString TopEnemiesStatement(const SqlDialect& dialect, const CString& player,
                            const CString& timeClause)
{
    const CString who = Quoted(player);
    const bool counted = timeClause.IsEmpty();
    const CString source = counted ? " FROM kill_count" : " FROM kill";
    const CString amount = counted ? "SUM(kills)" : "COUNT(*)";
    const CString lose = "COALESCE(b.lose, 0)";
    return "SELECT a.winner, a.won, " + lose + " AS lose, " +
           dialect.RoundedPercent("a.won", "a.won+" + lose) + " AS skill FROM (SELECT winner, " +
           amount + " AS won" + source + " WHERE winner<>loser AND loser=" + who + timeClause +
           " GROUP BY winner ORDER BY " + amount + " DESC, winner LIMIT 100) AS a" +
           " LEFT JOIN (SELECT loser, " + amount + " AS lose" + source +
           " WHERE winner<>loser AND winner=" + who + timeClause +
           " GROUP BY loser) AS b ON a.winner=b.loser"
           " ORDER BY CAST(a.won AS DOUBLE PRECISION)/(a.won+" +
           lose + ") DESC, a.winner";
}

namespace {

// The conditions for the player's kills and for his deaths.
struct TrendSides {
    CString kills, deaths;
};

TrendSides SidesOf(const SkillTrendQuery& query)
{
    const CString who = Quoted(query.player);
    CString filters;
    if (query.weapon) filters += " AND weapon=" + Quoted(*query.weapon);
    filters += query.timeClause;
    // Suicides are left out by comparing the other side with the player's
    // nickname: the same rows as winner<>loser (both compare without regard to
    // case), and one column fewer to read and compare for each of his kills.
    TrendSides sides{"winner=" + who + " AND loser<>" + who,
                     "loser=" + who + " AND winner<>" + who};
    if (query.opponent) {
        sides.kills += " AND loser=" + Quoted(*query.opponent);
        sides.deaths += " AND winner=" + Quoted(*query.opponent);
    }
    sides.kills += filters;
    sides.deaths += filters;
    return sides;
}

}  // namespace

CString SkillTrendStatement(const SkillTrendQuery& query)
{
    const TrendSides sides = SidesOf(query);
    const auto side = [](const CString& condition, const char* kills, const char* deaths) {
        return "SELECT kdate, session, MIN(ktime) AS first_time, " + CString(kills) +
               " AS kills, " + deaths + " AS deaths FROM kill WHERE " + condition +
               " GROUP BY kdate, session";
    };
    return "SELECT session, kdate, MIN(first_time), SUM(kills), SUM(deaths) FROM (" +
           side(sides.kills, "COUNT(*)", "0") + " UNION ALL " +
           side(sides.deaths, "0", "COUNT(*)") +
           ") AS sides GROUP BY kdate, session ORDER BY kdate, MIN(first_time)";
}
