#include "stats/weapon_stats.h"

#include <algorithm>
#include <cstdlib>

#include "db/kill_statements.h"
#include "stats/filter_clauses.h"
#include "stats/skill_colour.h"

namespace {

// One count as the driver's text; empty when the query failed.
CString ReadCount(CKillDb& db, const CString& sql)
{
    CString count = db.Execute(sql) ? CString(db.GetColumn(1)) : CString();
    db.CloseCursor();
    return count;
}

// The winner side's share of the kills between the two sides, in percent.
CString ShareText(const CString& kills, const CString& deaths)
{
    const double k = std::atof(kills);
    const double d = std::atof(deaths);
    return FormatString("%.1f", k / ((k + d) * 0.01));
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

// The nickname clauses of one run, built once.
struct WeaponClauses {
    explicit WeaponClauses(const StatisticsFilter& f) : filter(f), time(TimeRangeClause(f))
    {
        if (f.byWinner) {
            winnerAsWinner = NicknameClause(NicknameColumn::Winner, f.winner);
            winnerAsLoser = NicknameClause(NicknameColumn::Loser, f.winner);
        }
        if (f.byLoser) {
            loserAsLoser = NicknameClause(NicknameColumn::Loser, f.loser);
            loserAsWinner = NicknameClause(NicknameColumn::Winner, f.loser);
        }
    }
    bool ByNick() const { return filter.byWinner || filter.byLoser; }
    bool Both() const { return filter.byWinner && filter.byLoser; }

    const StatisticsFilter& filter;
    CString time;
    CString winnerAsWinner, winnerAsLoser, loserAsLoser, loserAsWinner;
};

struct Totals {
    int kills = 0;
    int deaths = 0;
    int suicides = 0;
};

// Suicides of the one chosen nickname, or all of them without a nickname filter.
CString SuicideCount(CKillDb& db, const CString& weapon, const WeaponClauses& c)
{
    const StatisticsFilter& f = c.filter;
    if (f.byWinner) return ReadCount(db, PairCountStatement(weapon, f.winner, f.winner, c.time));
    if (f.byLoser) return ReadCount(db, PairCountStatement(weapon, f.loser, f.loser, c.time));
    return ReadCount(db, SuicideCountStatement(weapon, c.time));
}

WeaponRow ComputeWeaponRow(CKillDb& db, const WeaponListEntry& entry, const WeaponClauses& c,
                           StatisticsReporter& reporter, Totals& totals)
{
    WeaponRow row;
    row.weapon = entry.weapon;
    row.orderKey = entry.orderKey;

    row.kills =
        ReadCount(db, KillCountStatement(entry.weapon, c.winnerAsWinner, c.loserAsLoser, c.time));
    totals.kills += std::atoi(row.kills);
    reporter.StepIt();

    if (c.ByNick()) {
        row.deaths = ReadCount(
            db, KillCountStatement(entry.weapon, c.winnerAsLoser, c.loserAsWinner, c.time));
        totals.deaths += std::atoi(row.deaths);
    }
    reporter.StepIt();

    if (!c.Both()) {
        row.suicides = SuicideCount(db, entry.weapon, c);
        totals.suicides += std::atoi(row.suicides);
    }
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
    const WeaponClauses clauses(filter);
    Totals totals;
    WeaponView view;

    reporter.SetRange(0, 4 * static_cast<int>(weapons.size()));
    reporter.SetCaption("Calculating weapon stats");
    for (const WeaponListEntry& entry : weapons) {
        if (reporter.StopRequested()) {
            view.stopped = true;
            break;
        }
        view.rows.push_back(ComputeWeaponRow(db, entry, clauses, reporter, totals));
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
