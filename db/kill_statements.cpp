#include "db/kill_statements.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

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

// The rows of an import are built by appending, byte by byte where a byte needs care:
// formatting each row would cost more than the engine's own work on it.

// The body of an SQL string literal.
void AppendSqlText(std::string& out, const CString& value)
{
    for (const char ch : value.str()) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
}

// (session, date, time, 'winner', 'loser', 'weapon')
void AppendValuesRow(std::string& out, int session, const CString& date, const CString& time,
                     const CString& winner, const CString& loser, const CString& weapon)
{
    out += '(';
    out += std::to_string(session);
    for (const CString* number : {&date, &time}) {
        out += ", ";
        out += number->str();
    }
    for (const CString* text : {&winner, &loser, &weapon}) {
        out += ", '";
        AppendSqlText(out, *text);
        out += '\'';
    }
    out += ')';
}

// JSON has no leading zeros; SQL reads "081500" as 81500 all the same.
void AppendJsonNumber(std::string& out, const CString& digits)
{
    const std::string& text = digits.str();
    out.append(text, std::min(text.find_first_not_of('0'), text.size() - 1));
}

// NOTE: SQLite's JSON functions hand back the bytes of a string as they stand and decode
// only escapes, so every byte of a nickname comes back as it was, Latin-1 or not. Only the
// quote, the backslash and the control bytes need an escape; \u00XX of a control byte
// decodes to that one byte.
void AppendJsonString(std::string& out, const CString& value)
{
    static const char kHex[] = "0123456789abcdef";
    const std::string& text = value.str();
    out += '"';
    // The bytes between two escapes are appended in one piece.
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        out.append(text, plain, i - plain);
        if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += '\\';
            out += text[i];
        }
        plain = i + 1;
    }
    out.append(text, plain);
    out += '"';
}

// [date,time,"winner","loser","weapon"]
void AppendJsonRow(std::string& out, const CString& date, const CString& time,
                   const CString& winner, const CString& loser, const CString& weapon)
{
    out += '[';
    AppendJsonNumber(out, date);
    out += ',';
    AppendJsonNumber(out, time);
    for (const CString* text : {&winner, &loser, &weapon}) {
        out += ',';
        AppendJsonString(out, *text);
    }
    out += ']';
}

}  // namespace

CString SqlText(const CString& value)
{
    std::string text;
    AppendSqlText(text, value);
    return CString(std::move(text));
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
    std::string row;
    AppendValuesRow(row, session, date, time, winner, loser, weapon);
    return CString(std::move(row));
}

std::optional<CString> KillInsertStatement(int session, const CString& date, const CString& time,
                                           const CString& winner, const CString& loser,
                                           const CString& weapon)
{
    const auto values = KillRowValues(session, date, time, winner, loser, weapon);
    if (!values) return std::nullopt;
    return KillInsertHead() + *values;
}

KillRows::KillRows(const SqlDialect& dialect, int session)
    : m_bJson(dialect.Engine() == SqlEngine::SQLite), m_nSession(session)
{
}

bool KillRows::Add(const CString& date, const CString& time, const CString& winner,
                   const CString& loser, const CString& weapon)
{
    if (!AllDigits({&date, &time})) return false;
    if (!m_ends.empty()) m_rows += ',';
    if (m_bJson) {
        AppendJsonRow(m_rows, date, time, winner, loser, weapon);
    } else {
        AppendValuesRow(m_rows, m_nSession, date, time, winner, loser, weapon);
    }
    m_ends.push_back(m_rows.size());
    return true;
}

namespace {

// NOTE: SQLite copies every page a statement changes to a statement journal first, so
// that it can take back that statement alone, when the statement writes many rows and may
// fail halfway. Only pages that earlier statements of the transaction changed are copied
// (the rollback journal holds the others already). The kills go into three indexes at a
// few hundred places, statement after statement, and those copies cost more writing than
// the database itself. A call of a function such as json_extract may fail, and so may the
// update of an upsert, whatever the statement's conflict clause says. So the JSON rows of
// the kills land in a table of this connection that nothing else reads, whose few pages
// the copies cost nothing, and reach the kill table by a statement that calls no
// function: with OR ROLLBACK, a refused row there takes back the whole transaction, which
// the import then abandons as after a full disk, and no statement journal is kept. (A
// trigger that raises an abort, or an older database's counting trigger, brings it back,
// and with it the refusal of one statement.) The counts need no such detour: their rows
// arrive in large statements in the count's key order, each changing pages of the count
// that no statement before it changed, so there is next to nothing to copy.
// json_extract with a path, not the ->> operator, which SQLite knows only from 3.38 on and
// which is no faster.
std::vector<BoundStatement> ThroughArrivingTable(const CString& table, const CString& columns,
                                                 const CString& values, std::string_view rows)
{
    std::string parameter;
    parameter.reserve(rows.size() + 2);
    parameter += '[';
    parameter += rows;
    parameter += ']';
    return {{"CREATE TEMP TABLE IF NOT EXISTS " + table + " (" + columns + ")", std::nullopt},
            // Rows left by a statement that failed are not sent again.
            {"DELETE FROM temp." + table, std::nullopt},
            {"INSERT INTO temp." + table + " SELECT " + values + " FROM json_each(?)",
             CString(std::move(parameter))}};
}

// The first `count` values of a JSON row: json_extract(value, '$[0]'), ...
CString JsonValues(int count)
{
    CString values;
    for (int i = 0; i < count; ++i)
        values += FormatString("%sjson_extract(value, '$[%d]')", i == 0 ? "" : ", ", i);
    return values;
}

}  // namespace

std::vector<BoundStatement> KillRows::Statements() const
{
    return StatementsOf(m_rows);
}

std::vector<BoundStatement> KillRows::Statements(int index) const
{
    const size_t begin = index == 0 ? 0 : m_ends[index - 1] + 1;
    return StatementsOf(std::string_view(m_rows).substr(begin, m_ends[index] - begin));
}

std::vector<BoundStatement> KillRows::StatementsOf(std::string_view rows) const
{
    if (!m_bJson) return {{KillInsertHead() + CString(rows), std::nullopt}};
    const CString columns = "session, kdate, ktime, winner, loser, weapon";
    std::vector<BoundStatement> statements = ThroughArrivingTable(
        "arriving_kill", columns, FormatString("%d, ", m_nSession) + JsonValues(5), rows);
    statements.push_back({"INSERT OR ROLLBACK INTO kill (" + columns + ") SELECT " + columns +
                              " FROM temp.arriving_kill",
                          std::nullopt});
    return statements;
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

std::optional<CString> SessionEndStatement(int session, const CString& toDate,
                                           const CString& toTime)
{
    if (!AllDigits({&toDate, &toTime})) return std::nullopt;
    return FormatString("UPDATE session SET to_date=%s, to_time=%s WHERE id=%d", toDate.GetString(),
                        toTime.GetString(), session);
}

CString ImportedLogsNamedStatement(const CString& fileName)
{
    return "SELECT content_hash, read_offset, session, disposal FROM imported_log WHERE "
           "file_name='" +
           SqlText(fileName) + "'";
}

CString SessionStartStatement(int session)
{
    return FormatString("SELECT from_date, from_time FROM session WHERE id=%d", session);
}

CString SessionKillsStatement(int session)
{
    return FormatString("SELECT kdate, ktime, winner, loser, weapon FROM kill WHERE session=%d",
                        session);
}

namespace {

CString SessionValue(int session)
{
    return session < 0 ? CString("NULL") : FormatString("%d", session);
}

CString DisposalValue(const CString& disposal)
{
    return disposal.IsEmpty() ? CString("NULL") : "'" + SqlText(disposal) + "'";
}

}  // namespace

CString ImportedLogInsertStatement(const ImportedLogRecord& log)
{
    return FormatString(
        "INSERT INTO imported_log (file_name, content_hash, imported_at, disposal, read_offset, "
        "session) VALUES ('%s', '%s', %lld, %s, %lld, %s)",
        SqlText(log.fileName).GetString(), SqlText(log.contentHash).GetString(), log.importedAt,
        DisposalValue(log.disposal).GetString(), log.readOffset,
        SessionValue(log.session).GetString());
}

CString ImportedLogUpdateStatement(const ImportedLogRecord& log, const CString& previousHash)
{
    return FormatString(
        "UPDATE imported_log SET content_hash='%s', imported_at=%lld, disposal=%s, "
        "read_offset=%lld, session=%s WHERE file_name='%s' AND content_hash='%s'",
        SqlText(log.contentHash).GetString(), log.importedAt,
        DisposalValue(log.disposal).GetString(), log.readOffset,
        SessionValue(log.session).GetString(), SqlText(log.fileName).GetString(),
        SqlText(previousHash).GetString());
}

// NOTE: at the largest rowid SQLite gives new rows random rowids; the batch is then not
// opened, and each kill is counted as it comes. The largest rowid is asked in a scalar
// subquery of its own: as the column of a FROM subquery that the outer WHERE filters, the
// engine reads it by scanning every kill (0.4 s at every batch's start at ten million
// kills) instead of from the end of the table. A server's batch needs no more than its row.
CString OpenImportBatchStatement(const SqlDialect& dialect)
{
    if (dialect.Engine() != SqlEngine::SQLite)
        return "INSERT INTO import_batch (opened) VALUES (TRUE)";
    return "INSERT INTO import_batch (first_kill) SELECT first_kill FROM "
           "(SELECT (SELECT COALESCE(MAX(rowid), 0) + 1 FROM kill) AS first_kill) "
           "WHERE typeof(first_kill) = 'integer'";
}

CString CloseImportBatchStatement()
{
    return "DELETE FROM import_batch";
}

CString ImportBatchCountedStatement(const SqlDialect& dialect)
{
    if (dialect.Engine() != SqlEngine::SQLite) return "";
    return "UPDATE import_batch SET first_kill = (SELECT COALESCE(MAX(rowid), 0) + 1 FROM kill)";
}

namespace {

// A server parses each value of a VALUES row; most statements stay this small.
constexpr int kCountRowsPerServerStatement = 1000;
// SQLite's rows of a count arrive in the order of its key, so each statement changes the
// pages of its own stretch of the count, which no earlier statement of the transaction
// changed (only the victims' index of the counts by combination is changed all over,
// once per statement). The JSON parsed whole costs memory, some 80 bytes a row: at a
// hundred thousand rows a statement, the import of a million kills peaked at 160 MB; at
// 25,000 it peaks at 139 MB, no slower, with 0.45 GB written instead of 0.40 GB.
constexpr int kCountRowsPerJsonStatement = 25000;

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
            return {"weapon_day_count", "kdate, weapon", true};
        case KeptCount::ByWinnerDayVictim:
            return {"victim_day_count", "winner, kdate, loser", false};
        case KeptCount::ByLoserDayKiller:
            break;
    }
    return {"killer_day_count", "loser, kdate, winner", false};
}

}  // namespace

bool CountRows::Full() const
{
    return m_nRows >= (m_bJson ? kCountRowsPerJsonStatement : kCountRowsPerServerStatement);
}

CountRows::CountRows(const SqlDialect& dialect, KeptCount count)
    : m_bJson(dialect.Engine() == SqlEngine::SQLite), m_count(count)
{
}

bool CountRows::KeepsSuicidesApart() const
{
    return CountTable(m_count).suicidesApart;
}

void CountRows::BeginValue()
{
    if (m_bRowOpen) {
        m_rows += ',';
        return;
    }
    if (m_nRows > 0) m_rows += ',';
    m_rows += m_bJson ? '[' : '(';
    m_bRowOpen = true;
}

void CountRows::AddText(const CString& text)
{
    BeginValue();
    if (m_bJson) {
        AppendJsonString(m_rows, text);
        return;
    }
    m_rows += '\'';
    AppendSqlText(m_rows, text);
    m_rows += '\'';
}

void CountRows::AddNumber(long long number)
{
    BeginValue();
    m_rows += std::to_string(number);
}

void CountRows::EndRow()
{
    m_rows += m_bJson ? ']' : ')';
    m_bRowOpen = false;
    ++m_nRows;
}

void CountRows::Clear()
{
    m_rows.clear();
    m_nRows = 0;
    m_bRowOpen = false;
}

// A server's rows travel as VALUES rows, SQLite's as one JSON text (see ThroughArrivingTable);
// either way an upsert adds them to the counts.
std::vector<BoundStatement> CountRows::Statements() const
{
    const KeptCountTable table = CountTable(m_count);
    const CString name = table.name;
    const CString columns =
        CString(table.key) + (table.suicidesApart ? ", kills, suicides" : ", kills");
    const CString kept = name + ".";
    const CString addedUp =
        " ON CONFLICT (" + CString(table.key) + ") DO UPDATE SET kills = " + kept +
        "kills + excluded.kills" +
        (table.suicidesApart ? ", suicides = " + kept + "suicides + excluded.suicides" : CString());
    if (!m_bJson)
        return {{"INSERT INTO " + name + " (" + columns + ") VALUES " + CString(m_rows) + addedUp,
                 std::nullopt}};
    const int keyFields =
        static_cast<int>(std::count(table.key, table.key + std::strlen(table.key), ',')) + 1;
    // WHERE true tells the parser that ON CONFLICT belongs to the INSERT, not to a join.
    return {{"INSERT OR ROLLBACK INTO " + name + " (" + columns + ") SELECT " +
                 JsonValues(keyFields + (table.suicidesApart ? 2 : 1)) +
                 " FROM json_each(?) WHERE true" + addedUp,
             CString("[" + m_rows + "]")}};
}

CString OpenNickRenameStatement(const CString& newNick, const CString& oldNick)
{
    return "INSERT INTO nick_rename (old_nick, new_nick) VALUES (" + Quoted(oldNick) + ", " +
           Quoted(newNick) + ")";
}

CString CloseNickRenameStatement()
{
    return "DELETE FROM nick_rename";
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

CString StoredDaysStatement()
{
    // Each bound by itself, so that both come from one end of the key.
    return "SELECT (SELECT MIN(kdate) FROM weapon_day_count),"
           " (SELECT MAX(kdate) FROM weapon_day_count)";
}

namespace {

// Where the kills of a time range are counted from, grouped by `key`: the counts per day
// (whose amounts carry the names of `amounts`), the counts over all time, and single
// kills. The condition (" WHERE ...") picks the rows in each of them.
struct CountSources {
    CString key;
    std::vector<CString> amounts;
    CString dayCounts;
    CString allTime;
    std::vector<CString> allTimeAmounts;
    std::vector<CString> killAmounts;
    CString condition;
};

// SELECT key, amounts FROM ..., the amounts negated to take rows away. The first rows of
// a union name its columns: there each amount takes the name of the counts per day.
CString CountSelect(const CountSources& sources, const std::vector<CString>& amounts, bool negated,
                    const CString& from, bool first = false)
{
    CString text = "SELECT " + sources.key;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const CString amount = (negated ? "-" : "") + amounts[i];
        text += ", " + amount;
        if (first && amount != sources.amounts[i]) text += " AS " + sources.amounts[i];
    }
    return text + from;
}

// The rows whose amounts, summed per key, count the kills of a range: its whole days
// from the counts per day, or from the counts over all time less the days outside them
// and the kills without a day; and the kills of the days it holds in part. Summed the
// second way, a key without a kill in the range can sum to 0.
CString RangeRows(const CountSources& sources, const RangeDays& days)
{
    const CString& where = sources.condition;
    CString rows;
    if (days.lessOutside) {
        rows = CountSelect(sources, sources.allTimeAmounts, false,
                           " FROM " + sources.allTime + where, true);
        for (const CString* outside : {&days.before, &days.after}) {
            rows += " UNION ALL " + CountSelect(sources, sources.amounts, true,
                                                " FROM " + sources.dayCounts + where + *outside);
        }
        rows += " UNION ALL " + CountSelect(sources, sources.killAmounts, true,
                                            " FROM kill" + where + " AND kdate IS NULL");
    } else {
        rows = CountSelect(sources, sources.amounts, false,
                           " FROM " + sources.dayCounts + where + days.whole);
    }
    if (!days.part.IsEmpty())
        rows += " UNION ALL " +
                CountSelect(sources, sources.killAmounts, false, " FROM kill" + where + days.part);
    return rows;
}

// What a group of RangeRows must hold to count: read as all time less the days outside,
// a key with no kill in the range is there and sums to nothing.
CString RangeHaving(const CountSources& sources, const RangeDays& days)
{
    if (!days.lessOutside) return "";
    CString having;
    for (const CString& amount : sources.amounts)
        having += (having.IsEmpty() ? " HAVING SUM(" : " OR SUM(") + amount + ")>0";
    return having;
}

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
    if (days) {
        const CountSources victims{"loser",
                                   {"kills"},
                                   "victim_day_count",
                                   "kill_count",
                                   {"kills"},
                                   {"1"},
                                   " WHERE winner<>loser" + winnerClause};
        return "SELECT loser FROM (" + RangeRows(victims, *days) + ") AS days GROUP BY loser" +
               RangeHaving(victims, *days) + " ORDER BY loser";
    }
    return NickList("loser", timeClause, winnerClause);
}

CString WeaponListStatement()
{
    return "SELECT weapon FROM weapon_count ORDER BY weapon";
}

CString NickActivityStatement(const CString& nick)
{
    const CString who = Quoted(nick);
    return "SELECT (SELECT COUNT(*) FROM kill_count WHERE winner=" + who +
           ") + (SELECT COUNT(*) FROM kill_count WHERE loser=" + who + ")";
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
    const CountSources weapons{
        "weapon",
        {"kills", "suicides"},
        table,
        "weapon_count",
        {"kills", "suicides"},
        {"CASE WHEN winner<>loser THEN 1 ELSE 0 END", "CASE WHEN winner=loser THEN 1 ELSE 0 END"},
        " WHERE 1=1" + condition};
    // A player's counts over all time are kept per enemy and weapon, about as many rows as
    // his days and weapons: only everyone's are worth the subtraction.
    RangeDays read = days;
    read.lessOutside = days.lessOutside && counts == DayCounts::Everyone;
    return "SELECT weapon, SUM(kills), SUM(suicides) FROM (" + RangeRows(weapons, read) +
           ") AS days GROUP BY weapon" + RangeHaving(weapons, read);
}

namespace {

// The kills of one side between a player and his enemies that a condition picks,
// suicides left out, ready to be grouped by the enemy's column: the rows they are
// read from, the amount per group and what a group must hold to count.
struct EnemySide {
    CString from;
    CString amount;
    CString having;
};

// Over all time from the kept counts, from the kills of a range shorter than a day,
// else from the range's rows (the counts per day `dayCounts`, whose key leads with the
// condition's column, or those over all time less the days outside) and the kills of
// the days it holds in part.
EnemySide EnemySideOf(const CString& enemy, const CString& condition, const CString& timeClause,
                      const std::optional<RangeDays>& days, const char* dayCounts)
{
    const CString picked = " WHERE winner<>loser AND " + condition;
    if (timeClause.IsEmpty()) return {" FROM kill_count" + picked, "SUM(kills)", ""};
    if (!days) return {" FROM kill" + picked + timeClause, "COUNT(*)", ""};
    const CountSources sources{enemy, {"kills"}, dayCounts, "kill_count", {"kills"}, {"1"}, picked};
    return {" FROM (" + RangeRows(sources, *days) + ") AS days", "SUM(kills)",
            RangeHaving(sources, *days)};
}

}  // namespace

// LIMIT stands where another engine would say TOP. Both orders end with the
// enemy's name and the skill order compares the exact ratio (a quotient of two
// whole numbers as a double is correctly rounded, so equal ratios tie), so
// ties come out the same on every engine. Each side is counted once; the outer
// join keeps an enemy the player never killed, with lose 0 (he is the
// strongest of all).
CString TopEnemiesStatement(const SqlDialect& dialect, const CString& player,
                            const CString& timeClause, const std::optional<RangeDays>& days)
{
    const CString who = Quoted(player);
    const EnemySide won =
        EnemySideOf("winner", "loser=" + who, timeClause, days, "killer_day_count");
    const EnemySide lost =
        EnemySideOf("loser", "winner=" + who, timeClause, days, "victim_day_count");
    const CString lose = "COALESCE(b.lose, 0)";
    return "SELECT a.winner, a.won, " + lose + " AS lose, " +
           dialect.RoundedPercent("a.won", "a.won+" + lose) + " AS skill FROM (SELECT winner, " +
           won.amount + " AS won" + won.from + " GROUP BY winner" + won.having + " ORDER BY " +
           won.amount + " DESC, winner LIMIT 100) AS a LEFT JOIN (SELECT loser, " + lost.amount +
           " AS lose" + lost.from + " GROUP BY loser" + lost.having +
           ") AS b ON a.winner=b.loser"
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

CString PlayerRankingStatement(const CString& timeClause, const std::optional<RangeDays>& days)
{
    // Each source is summed per nickname first, in the order of its key (no sorting of
    // its rows), and only those few sums are added up per nickname.
    const auto countedDays = [](const CString& whole) {
        return "SELECT winner AS nick, SUM(kills) AS kills, 0 AS deaths, SUM(suicides) AS "
               "suicides, MAX(kdate) AS kdate FROM winner_day_count WHERE 1=1" +
               whole +
               " GROUP BY winner UNION ALL SELECT loser, 0, SUM(kills), 0, MAX(kdate)"
               " FROM loser_day_count WHERE 1=1" +
               whole + " GROUP BY loser";
    };
    const auto kills = [](const CString& condition) {
        return "SELECT winner AS nick, SUM(CASE WHEN winner<>loser THEN 1 ELSE 0 END) AS kills,"
               " 0 AS deaths, SUM(CASE WHEN winner=loser THEN 1 ELSE 0 END) AS suicides,"
               " MAX(kdate) AS kdate FROM kill WHERE 1=1" +
               condition +
               " GROUP BY winner UNION ALL SELECT loser, 0, COUNT(*), 0, MAX(kdate) FROM kill"
               " WHERE winner<>loser" +
               condition + " GROUP BY loser";
    };
    CString rows;
    if (timeClause.IsEmpty()) {
        rows = countedDays(CString());
    } else if (days) {
        rows = countedDays(days->whole);
        if (!days->part.IsEmpty()) rows += " UNION ALL " + kills(days->part);
    } else {
        rows = kills(timeClause);
    }
    return "SELECT nick, SUM(kills), SUM(deaths), SUM(suicides), MAX(kdate) FROM (" + rows +
           ") AS sides GROUP BY nick";
}

CString FightCountsStatement(const CString& timeClause, const std::optional<RangeDays>& days,
                             const CString& condition)
{
    const CString picked = " WHERE winner<>loser" + condition;
    const CString grouped = " GROUP BY winner, loser";
    // The counts over all time are grouped in the order of their key, without sorting.
    if (timeClause.IsEmpty())
        return "SELECT winner, loser, SUM(kills) FROM kill_count" + picked + grouped;
    if (!days) return "SELECT winner, loser, COUNT(*) FROM kill" + picked + timeClause + grouped;
    const CountSources fights{"winner, loser", {"kills"}, "victim_day_count", "kill_count",
                              {"kills"},       {"1"},     picked};
    return "SELECT winner, loser, SUM(kills) FROM (" + RangeRows(fights, *days) + ") AS days" +
           grouped + RangeHaving(fights, *days);
}
