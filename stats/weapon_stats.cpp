#include "stats/weapon_stats.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "db/kill_statements.h"
#include "stats/filter_clauses.h"
#include "stats/skill_colour.h"
#include "stats/skill_percent.h"

namespace {

// Weapons compare as the database compares them: A-Z without regard to case.
std::string WeaponKey(const CString& weapon)
{
    std::string key = weapon.str();
    for (char& ch : key) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    }
    return key;
}

// The winner side's share of the kills between the two sides, in percent.
CString ShareText(const CString& kills, const CString& deaths)
{
    return SkillPercentText(std::atoll(kills), std::atoll(deaths));
}

// A weapon row's skill. An empty count (its query failed) counts as a count
// other than 0; with both empty there is nothing to share, and the cell stays
// empty rather than showing the result of 0/0.
CString RowSkillText(const CString& kills, const CString& deaths)
{
    if (kills.IsEmpty() && deaths.IsEmpty()) return CString();
    const bool hasKills = kills != "0";
    const bool hasDeaths = deaths != "0";
    if (hasKills && hasDeaths) return ShareText(kills, deaths);
    if (hasKills) return "100.0";
    if (hasDeaths) return "-100.0";
    return "0.0";
}

// The total row knows no "-100.0": deaths without kills give 0.0.
CString TotalSkillText(const CString& kills, const CString& deaths)
{
    if (kills != "0" || deaths != "0") return ShareText(kills, deaths);
    return "0.0";
}

// Compared as text in descending order: skills above 0 first (highest first),
// then "-100.0", then "0.0"; equal skills by the alphabetical order key.
CString SkillSortKey(const CString& skill, const CString& orderKey)
{
    const double value = std::atof(skill);
    if (value > 0) return FormatString("%6.1f%s", value, orderKey.GetString());
    return FormatString("%c%6.1f%s", 31, value, orderKey.GetString());
}

long long NickActivity(CKillDb& db, const CString& nick)
{
    const long long activity =
        db.Execute(NickActivityStatement(nick)) && db.Fetch() ? std::atoll(db.GetColumn(1)) : 0;
    db.CloseCursor();
    return activity;
}

// The nickname clauses of one run, built once.
struct WeaponClauses {
    WeaponClauses(CKillDb& db, const StatisticsFilter& f)
        : filter(f), time(TimeRangeClause(f)), days(TimeRangeDays(db, f))
    {
        if (f.byWinner) {
            winnerAsWinner = NicknameClause(NicknameColumn::Winner, f.winner);
            winnerAsLoser = NicknameClause(NicknameColumn::Loser, f.winner);
        }
        if (f.byLoser) {
            loserAsLoser = NicknameClause(NicknameColumn::Loser, f.loser);
            loserAsWinner = NicknameClause(NicknameColumn::Winner, f.loser);
        }
        if (Both() && !time.IsEmpty()) ReadThroughQuieterNick(db);
    }

    // The kills between two nicknames in a range are read from the kills, through
    // the index of the nickname that plays less: the other one's would pass every
    // kill of his in the range for the few against this one.
    void ReadThroughQuieterNick(CKillDb& db)
    {
        const SqlDialect& dialect = db.Dialect();
        if (NickActivity(db, filter.winner) > NickActivity(db, filter.loser)) {
            winnerAsWinner =
                UnindexedNicknameClause(dialect, NicknameColumn::Winner, filter.winner);
            winnerAsLoser = UnindexedNicknameClause(dialect, NicknameColumn::Loser, filter.winner);
        } else {
            loserAsLoser = UnindexedNicknameClause(dialect, NicknameColumn::Loser, filter.loser);
            loserAsWinner = UnindexedNicknameClause(dialect, NicknameColumn::Winner, filter.loser);
        }
    }
    bool ByNick() const { return filter.byWinner || filter.byLoser; }
    bool Both() const { return filter.byWinner && filter.byLoser; }

    // The statement that counts the kills a condition picks, from the counts
    // kept per day where a range holds whole days and the condition names one
    // side (`counts`), else from the kills or the counts over all time.
    CString CountsStatement(const CString& condition, std::optional<DayCounts> counts) const
    {
        if (days && counts) return WeaponCountsStatement(condition, *days, *counts);
        return WeaponCountsStatement(condition, time);
    }

    const StatisticsFilter& filter;
    CString time;
    std::optional<RangeDays> days;
    CString winnerAsWinner, winnerAsLoser, loserAsLoser, loserAsWinner;
};

struct Totals {
    int kills = 0;
    int deaths = 0;
    int suicides = 0;
};

// A weapon's three counts as the driver's texts; empty when not asked for or
// when their statement failed.
struct WeaponCounts {
    CString kills, deaths, suicides;
};

// Every weapon's counts, read before the first row: at most two grouped
// statements, each reading the kills it counts once. One counts the chosen
// side's kills and, with one nickname, its suicides (a kill of oneself); the
// other the side's deaths. A weapon that a statement did not list counts 0.
class WeaponCountTable {
public:
    WeaponCountTable(CKillDb& db, const WeaponClauses& c)
    {
        const bool suicides = !c.Both();
        const auto dayCounts = [&](bool ofKills) -> std::optional<DayCounts> {
            if (c.Both()) return std::nullopt;
            if (!c.ByNick()) return DayCounts::Everyone;
            // A winner's kills are kept under him as winner, his deaths under
            // him as loser; a loser's the other way round.
            return ofKills == c.filter.byWinner ? DayCounts::Winner : DayCounts::Loser;
        };
        Read(db, c.CountsStatement(c.winnerAsWinner + c.loserAsLoser, dayCounts(true)),
             &WeaponCounts::kills, suicides ? &WeaponCounts::suicides : nullptr);
        if (c.ByNick()) {
            Read(db, c.CountsStatement(c.winnerAsLoser + c.loserAsWinner, dayCounts(false)),
                 &WeaponCounts::deaths, nullptr);
        }
    }

    WeaponCounts Of(const CString& weapon) const
    {
        const auto found = m_counts.find(WeaponKey(weapon));
        const WeaponCounts none;
        const WeaponCounts& counts = found != m_counts.end() ? found->second : none;
        return {Shown(m_read.kills, counts.kills), Shown(m_read.deaths, counts.deaths),
                Shown(m_read.suicides, counts.suicides)};
    }

private:
    using Count = CString WeaponCounts::*;

    // Column 2 of the statement's rows goes to `kills`, column 3 to `suicides`.
    void Read(CKillDb& db, const CString& sql, Count kills, Count suicides)
    {
        const bool read = db.Execute(sql);
        while (read && db.Fetch()) {
            WeaponCounts& counts = m_counts[WeaponKey(db.GetColumn(1))];
            counts.*kills = db.GetColumn(2);
            if (suicides) counts.*suicides = db.GetColumn(3);
        }
        db.CloseCursor();
        if (!read) return;
        m_read.*kills = "read";
        if (suicides) m_read.*suicides = "read";
    }

    static CString Shown(const CString& read, const CString& count)
    {
        if (read.IsEmpty()) return CString();
        return count.IsEmpty() ? CString("0") : count;
    }

    WeaponCounts m_read;  // non-empty for each count whose statement ran
    std::unordered_map<std::string, WeaponCounts> m_counts;
};

WeaponRow ComputeWeaponRow(const WeaponListEntry& entry, const WeaponCountTable& table,
                           const WeaponClauses& c, StatisticsReporter& reporter, Totals& totals)
{
    WeaponRow row;
    row.weapon = entry.weapon;
    row.orderKey = entry.orderKey;
    const WeaponCounts counts = table.Of(entry.weapon);

    // Four steps of progress per weapon, the last once the row is shown.
    row.kills = counts.kills;
    totals.kills += std::atoi(row.kills);
    reporter.StepIt();
    row.deaths = counts.deaths;
    totals.deaths += std::atoi(row.deaths);
    reporter.StepIt();
    row.suicides = counts.suicides;
    totals.suicides += std::atoi(row.suicides);
    reporter.StepIt();

    if (c.ByNick()) row.skill = RowSkillText(row.kills, row.deaths);
    row.sortKey = SkillSortKey(row.skill, row.orderKey);
    row.colour = c.ByNick() ? SkillColour(SkillFromText(row.skill)) : kUnfilteredColour;
    return row;
}

WeaponRow TotalRow(const WeaponClauses& c, const Totals& totals)
{
    WeaponRow total;
    total.weapon = "Total";
    total.kills = FormatString("%i", totals.kills);
    if (c.ByNick()) total.deaths = FormatString("%i", totals.deaths);
    if (!c.Both()) total.suicides = FormatString("%i", totals.suicides);
    total.colour = kUnfilteredColour;
    if (c.ByNick()) {
        total.skill = TotalSkillText(total.kills, FormatString("%i", totals.deaths));
        total.colour = SkillColour(SkillFromText(total.skill));
    }
    return total;
}

}  // namespace

std::vector<WeaponListEntry> ReadWeaponList(CKillDb& db)
{
    std::vector<WeaponListEntry> weapons;
    if (db.Execute(WeaponListStatement())) {
        for (int i = 0; db.Fetch(); ++i)
            weapons.push_back({db.GetColumn(1), FormatString("%3.0f", 999.0 - i)});
    }
    db.CloseCursor();
    return weapons;
}

WeaponView ComputeWeaponView(CKillDb& db, const StatisticsFilter& filter,
                             const std::vector<WeaponListEntry>& weapons,
                             StatisticsReporter& reporter)
{
    const WeaponClauses clauses(db, filter);
    Totals totals;
    WeaponView view;

    reporter.SetRange(0, 4 * static_cast<int>(weapons.size()));
    reporter.SetCaption("Calculating weapon stats");
    const WeaponCountTable table(db, clauses);
    for (const WeaponListEntry& entry : weapons) {
        if (reporter.StopRequested()) {
            view.stopped = true;
            break;
        }
        view.rows.push_back(ComputeWeaponRow(entry, table, clauses, reporter, totals));
        reporter.WeaponRowDone(view.rows.back());
        reporter.StepIt();
    }
    view.total = TotalRow(clauses, totals);
    SortWeaponRows(view.rows);
    return view;
}

void SortWeaponRows(std::vector<WeaponRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const WeaponRow& a, const WeaponRow& b) {
        return a.sortKey.CompareNoCase(b.sortKey) > 0;
    });
}
