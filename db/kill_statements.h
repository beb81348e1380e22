// Every SQL text the program sends, built in one place. Text values enter
// between apostrophes with every apostrophe doubled (or, in the import's JSON
// rows, as JSON strings); numbers joined from kill log characters enter only
// when they are all digits, otherwise the statement is not built (and its
// caller counts it as a failed statement).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql_dialect.h"
#include "platform/text_string.h"

// The body of an SQL string literal: every apostrophe doubled.
CString SqlText(const CString& value);
// True when the text is one or more decimal digits and nothing else.
bool IsDigits(const CString& text);

CString NextSessionStatement();
// Several kills in one statement: the head, then each row's values, separated by
// commas. One round trip and one parse for many rows.
CString KillInsertHead();
std::optional<CString> KillRowValues(int session, const CString& date, const CString& time,
                                     const CString& winner, const CString& loser,
                                     const CString& weapon);
std::optional<CString> KillInsertStatement(int session, const CString& date, const CString& time,
                                           const CString& winner, const CString& loser,
                                           const CString& weapon);

// A statement and the one text its parameter marker takes, if it has one.
struct BoundStatement {
    CString sql;
    std::optional<CString> parameter;
};

// Kills of one session gathered to be sent together, in the form the engine reads fastest.
// The SQLite driver compiles every statement anew at each execute, so a prepared statement
// saves nothing there, and a list of VALUES rows costs the engine a compiled expression
// for every value. There the rows travel as one JSON text bound to a statement's only
// parameter, which the engine reads in a single pass, and the texts need no quoting. A
// server gets VALUES rows.
class KillRows {
public:
    KillRows(const SqlDialect& dialect, int session);
    // False, and the kill left out, when its date or time is not all digits.
    bool Add(const CString& date, const CString& time, const CString& winner, const CString& loser,
             const CString& weapon);
    int Count() const { return static_cast<int>(m_ends.size()); }
    // Every kill gathered: the statements that store them, to be sent in this order.
    std::vector<BoundStatement> Statements() const;
    // The kill at `index` (from 0) alone.
    std::vector<BoundStatement> Statements(int index) const;

private:
    std::vector<BoundStatement> StatementsOf(std::string_view rows) const;

    bool m_bJson;
    int m_nSession;
    std::string m_rows;          // the rows one after the other, separated by commas
    std::vector<size_t> m_ends;  // where each row ends in m_rows
};

std::optional<CString> SessionInsertStatement(int session, const CString& fromDate,
                                              const CString& fromTime, const CString& toDate,
                                              const CString& toTime);

// A session that goes on in a log read in pieces: its end moves to the latest record read.
std::optional<CString> SessionEndStatement(int session, const CString& toDate,
                                           const CString& toTime);

// What is recorded of the logs read under a name: columns content_hash, read_offset,
// session and disposal, one row per log that had that name.
CString ImportedLogsNamedStatement(const CString& fileName);
// The moment a session's log was started: columns from_date and from_time.
CString SessionStartStatement(int session);
// The kills of a session: columns kdate, ktime, winner, loser and weapon.
CString SessionKillsStatement(int session);
// How far a log has been read: its identity (name and the hash of the part read), the
// part's length, its session (-1: none yet) and what becomes of the file (empty: nothing
// yet, the game may still append to it). The update replaces the row of the log's
// previous identity.
struct ImportedLogRecord {
    CString fileName;
    CString contentHash;
    long long readOffset = 0;
    int session = -1;
    long long importedAt = 0;
    CString disposal;
};
CString ImportedLogInsertStatement(const ImportedLogRecord& log);
CString ImportedLogUpdateStatement(const ImportedLogRecord& log, const CString& previousHash);

// An import's batch of kills, whose counting the database leaves to the import while it is
// open: the opening statement comes first in the batch's transaction, the closing one last
// before the commit, and a batch that is not closed must be rolled back. Other
// transactions' kills are counted as they come all the while.
CString OpenImportBatchStatement(const SqlDialect& dialect);
CString CloseImportBatchStatement();
// Before the batch is closed, once the import has added its kills to the counts itself: on
// an engine that would count the batch's kills at its close (grouped, once), the batch's
// mark moves past them, so that none is counted a second time. Empty where closing counts
// nothing.
CString ImportBatchCountedStatement(const SqlDialect& dialect);

// The counts kept beside the kills.
enum class KeptCount {
    ByCombination,
    ByWeapon,
    ByWinnerDay,
    ByLoserDay,
    ByDay,
    ByWinnerDayVictim,
    ByLoserDayKiller
};
// Kills added to a kept count, many keys in one statement, in the form KillRows sends on
// the engine; a key the count does not hold yet starts a count. A row holds the count's key
// (winner, loser, weapon; weapon; winner, kdate, weapon; loser, kdate, weapon; kdate,
// weapon; winner, kdate, loser; loser, kdate, winner) and then the kills; the counts by
// weapon keep the suicides apart, in a last value (in the others a suicide is a row whose
// winner is its loser).
class CountRows {
public:
    CountRows(const SqlDialect& dialect, KeptCount count);
    bool KeepsSuicidesApart() const;
    // A row's values, in the order of its columns, then the end of the row.
    void AddText(const CString& text);
    void AddNumber(long long number);
    void EndRow();
    int Count() const { return m_nRows; }
    // True when the rows gathered are to be sent before any more are added. SQLite takes
    // tens of thousands of rows of a count in one statement, in key order, which keeps it
    // from copying the count's pages to a statement journal.
    bool Full() const;
    std::vector<BoundStatement> Statements() const;
    void Clear();

private:
    void BeginValue();

    bool m_bJson;
    KeptCount m_count;
    std::string m_rows;  // the finished rows and the open one, separated by commas
    int m_nRows = 0;
    bool m_bRowOpen = false;
};

// A rename of a nickname in every kill: the opening statement, written first in the
// rename's transaction, moves the old nickname's counts onto the new one at once, and the
// kills' two UPDATEs then count nothing; the closing one comes after them, before the
// commit. A rename that is not closed must be rolled back.
CString OpenNickRenameStatement(const CString& newNick, const CString& oldNick);
CString CloseNickRenameStatement();
CString RenameWinnerStatement(const CString& newNick, const CString& oldNick);
CString RenameLoserStatement(const CString& newNick, const CString& oldNick);
// The kills that hold a nickname as killer, as victim or both.
CString KillsWithNickStatement(const CString& nick);

// A time range cut at midnight: the days it holds whole (" AND kdate>=first
// AND kdate<=last") and the kills of the one or two it holds in part (" AND
// kdate IN (...)" and the moments of the range; empty when it holds no day in
// part), as WholeDaysClauses gives them. The days before and after the whole
// ones (" AND kdate<first", " AND kdate>last") serve a range that holds most of
// the database's days: its whole days are then read as the counts kept over
// all time less those of the days outside them (and of the kills without a
// day, which only the counts over all time hold), fewer rows than the days
// inside.
struct RangeDays {
    CString whole;
    CString part;
    CString before;
    CString after;
    bool lessOutside = false;
};

// The first and the last day of the kills stored: columns MIN(kdate), MAX(kdate),
// both empty in a database without a kill with a day.
CString StoredDaysStatement();

// The clauses are ready pieces (empty when their filter is off), such as
// TimeRangeClauseText and NicknameClause give. Without a time range the lists
// and counts come from the counts the database keeps per winner, loser and
// weapon; with one, from the kills of the range, or, given the range's days,
// from the counts kept per day (the loser list of a winner: those between two
// players, or those over all time less the days outside, as the range's days
// say) and the kills of the days the range holds in part.
CString WinnerListStatement(const CString& timeClause, const CString& nickClause = CString(),
                            const std::optional<RangeDays>& days = std::nullopt);
// The winner clause may carry a loser clause after it.
CString LoserListStatement(const CString& timeClause, const CString& winnerClause,
                           const std::optional<RangeDays>& days = std::nullopt);
CString WeaponListStatement();
// How much a nickname plays, in kept counts (combinations of killer, victim and
// weapon) that hold it on either side: a cheap measure to compare two nicknames by.
CString NickActivityStatement(const CString& nick);

// The counts kept per day that hold the kills a condition picks: those of the
// winner it names, of the loser it names, or of everyone.
enum class DayCounts { Winner, Loser, Everyone };

// The kills that a condition picks (nickname clauses, or empty for all),
// counted for every weapon in one statement: columns weapon, kills (suicides
// left out) and suicides. Weapons without such a kill are missing. Given the
// range's days and the day counts that match the condition, the whole days
// are counted from those (everyone's, as the range's days say, from the counts
// over all time less the days outside) and only the kills of the days in part
// are read.
CString WeaponCountsStatement(const CString& condition, const CString& timeClause);
CString WeaponCountsStatement(const CString& condition, const RangeDays& days, DayCounts counts);

// Enemies of a player: columns enemy, won (the enemy's kills on the player),
// lose (the player's kills on the enemy) and skill (the enemy's share in
// percent, two decimals), strongest first; at most the 100 enemies with the
// most kills on the player are considered. Ties go by the enemy's name. Without a
// time range the kills come from the counts kept over all time; given the range's
// days, its whole days come from the counts kept per day between two players (or, as
// the range's days say, from those over all time less the days outside) and only the
// kills of the days it holds in part are read.
CString TopEnemiesStatement(const SqlDialect& dialect, const CString& player,
                            const CString& timeClause,
                            const std::optional<RangeDays>& days = std::nullopt);

// Whose kills a skill trend counts: the player's kills and deaths, suicides
// excluded, against everyone or one opponent, with every weapon or one.
struct SkillTrendQuery {
    CString player;
    std::optional<CString> opponent;
    std::optional<CString> weapon;
    CString timeClause;  // as TimeRangeClauseText gives it; empty: all time
};

// The player's kills and deaths per session and day: columns session, kdate,
// the earliest ktime, kills (by the player) and deaths (of the player), in the
// order of the first kill. Each side is counted by itself, so that an index
// led by winner or loser, then kdate and session, hands over each side's kills
// already grouped.
CString SkillTrendStatement(const SkillTrendQuery& query);

// The ranking of every player: columns nick, kills (suicides left out), deaths (by
// somebody else), suicides and the last day (kdate) with any of them, one row per
// nickname as the database groups them, in no particular order. Whole days, and all
// time without a range, come from the counts kept per day; given the range's days, only
// the kills of the days it holds in part are read, and without them (a range inside one
// day) the kills of the time clause.
CString PlayerRankingStatement(const CString& timeClause,
                               const std::optional<RangeDays>& days = std::nullopt);

// The fights between two players, for the rating: columns winner, loser and kills (of
// the loser by the winner; suicides left out), one row per pair of nicknames as the
// database groups them, in no particular order. Over all time from the counts kept per
// killer, victim and weapon; given the range's days, its whole days from the counts kept
// per day between two players (or those over all time less the days outside them) and
// the kills of the days it holds in part; inside one day from the kills. The condition
// (" AND ...", or empty) narrows every source alike.
CString FightCountsStatement(const CString& timeClause,
                             const std::optional<RangeDays>& days = std::nullopt,
                             const CString& condition = CString());
