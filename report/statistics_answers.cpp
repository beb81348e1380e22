/*
 * Answers statistics questions in two stages: the Answer functions build a filter from the
 * question, resolve its nicknames and have the view computed, and the Table functions turn views
 * into columns and rows of text. The filter is shared state within an answer. The winner must be
 * settled in it before the loser is resolved, because the loser's lookup reads the same filter.
 * ShowsNothing and NickNamingNobody let a caller tell an empty result from a nickname that names
 * no player.
 */
#include "report/statistics_answers.h"

#include <functional>

#include "stats/nick_lists.h"

namespace {

// A view that shows the typed nickname killed somebody proves that it is an entry of
// the winner list already (the database and the list's lookup compare nicknames alike),
// and then the window's numbers are the view's and the answer keeps the spelling as
// typed; only a nickname that killed nobody is looked up in the list, and the view
// computed again when the lookup gives another one.
template <class View>
View ComputeForWinner(CKillDb& db, StatisticsFilter& filter, const CString& typed,
                      const std::function<View()>& compute,
                      const std::function<bool(const View&)>& winnerKilled)
{
    // compute takes no arguments and must read the caller's filter by reference; otherwise the
    // second run would repeat the first nickname. On return filter.winner is the nickname the view
    // belongs to, and callers take their answer's winner from there.
    std::optional<View> first;
    if (!typed.IsEmpty()) {
        filter.winner = typed;
        first = compute();
        // A stopped run is handed back at once: its missing kills prove nothing about the
        // nickname, and no second run is started.
        if (first->stopped || winnerKilled(*first)) return *first;
    }
    const CString resolved = ResolveWinnerNick(db, filter, typed);
    // The list confirmed the typed spelling, so the first view stands. An empty nickname left
    // first unset and always goes on to the computation below.
    if (first && resolved == typed) return *first;
    filter.winner = resolved;
    return compute();
}

}  // namespace

StatisticsFilter TimeFilter(const StatisticsQuestion& question)
{
    StatisticsFilter filter;
    // One bound is enough to switch the time range on; the missing one becomes an extreme key. A
    // question with only fromKey 20240101000000 runs up to 99991231235900.
    filter.byTime = question.fromKey || question.toKey;
    filter.fromKey = question.fromKey.value_or("00010101000000");
    filter.toKey = question.toKey.value_or("99991231235900");
    return filter;
}

WeaponsAnswer AnswerWeapons(CKillDb& db, const StatisticsQuestion& question,
                            StatisticsReporter& reporter)
{
    StatisticsFilter filter = TimeFilter(question);
    filter.byWinner = question.winner.has_value();
    filter.byLoser = question.loser.has_value();
    // Read once here, so that a second run for another spelling of the winner uses the same
    // weapons.
    const std::vector<WeaponListEntry> weapons = ReadWeaponList(db);
    const std::function<WeaponView()> compute = [&] {
        return ComputeWeaponView(db, filter, weapons, reporter);
    };
    WeaponsAnswer answer;
    // Trying the typed winner first works only without a loser, who could not be resolved while
    // the winner is still unsettled.
    if (filter.byWinner && !filter.byLoser) {
        answer.view =
            ComputeForWinner<WeaponView>(db, filter, *question.winner, compute,
                                         [](const WeaponView& v) { return v.total.kills != "0"; });
    } else {
        // Resolved in the window's order: the loser among the chosen winner's victims.
        if (filter.byWinner) filter.winner = ResolveWinnerNick(db, filter, *question.winner);
        if (filter.byLoser) filter.loser = ResolveLoserNick(db, filter, *question.loser);
        answer.view = compute();
    }
    // Taken from the filter after the computation, when it holds the matched nicknames; asking
    // question.winner would give the typed ones. Without a nickname the answer's field stays
    // empty.
    if (filter.byWinner) answer.winner = filter.winner;
    if (filter.byLoser) answer.loser = filter.loser;
    return answer;
}

EnemiesAnswer AnswerEnemies(CKillDb& db, const StatisticsQuestion& question,
                            StatisticsReporter& reporter)
{
    StatisticsFilter filter = TimeFilter(question);
    filter.byWinner = true;
    EnemiesAnswer answer;
    // Every listed enemy was killed by the player, so a list proves the player killed.
    answer.view = ComputeForWinner<EnemyView>(
        db, filter, question.winner.value_or(CString()),
        [&] { return ComputeTopEnemies(db, filter, reporter); },
        [](const EnemyView& v) { return !v.rows.empty(); });
    answer.winner = filter.winner;
    return answer;
}

NicksAnswer AnswerNicks(CKillDb& db, const StatisticsQuestion& question)
{
    StatisticsFilter filter = TimeFilter(question);
    NicksAnswer answer;
    if (!question.victimsOf) {
        // At this point the filter holds the time range alone, so the winners are not narrowed by
        // a nickname.
        answer.nicks = ReadWinnerNicks(db, filter);
        return answer;
    }
    filter.byWinner = true;
    // The matched player must be in the filter before ReadLoserNicks, which lists the victims of
    // filter.winner.
    filter.winner = ResolveWinnerNick(db, filter, *question.victimsOf);
    answer.victimsOf = filter.winner;
    answer.nicks = ReadLoserNicks(db, filter);
    return answer;
}

std::optional<std::vector<PlayerRow>> AnswerPlayers(CKillDb& db, const StatisticsQuestion& question)
{
    // Only the time range, the minimum of kills and the order count here; the question's nicknames
    // are not used.
    return ComputePlayerRanking(db, TimeFilter(question), question.minKills, question.order);
}

TrendAnswer AnswerTrend(CKillDb& db, const StatisticsQuestion& question)
{
    StatisticsFilter filter = TimeFilter(question);
    filter.byWinner = true;
    filter.byLoser = question.loser.has_value();
    TrendAnswer answer;
    // The window's chart takes its nicknames as a statistics run resolves them.
    answer.winner = ResolveWinnerNick(db, filter, question.winner.value_or(CString()));
    // The filter gets the winner for the loser's lookup below, while the query carries its own
    // copies of both nicknames for the trend.
    filter.winner = answer.winner;
    SkillTrendQuery query;
    query.player = answer.winner;
    // Without a loser, query.opponent keeps its default and answer.loser stays empty, which stands
    // for a trend against everyone.
    if (filter.byLoser) {
        answer.loser = ResolveLoserNick(db, filter, *question.loser);
        query.opponent = answer.loser;
    }
    query.timeClause = TimeRangeClause(filter);
    answer.trend = ComputeSkillTrend(db, query);
    return answer;
}

namespace {

bool IsZero(const CString& count)
{
    // Counts are texts here, and an empty one is treated like "0".
    return count.IsEmpty() || count == "0";
}

}  // namespace

bool ShowsNothing(const WeaponView& view)
{
    const WeaponRow& total = view.total;
    // The skill is left out, and the total row alone decides; the single weapon rows are not
    // looked at.
    return IsZero(total.kills) && IsZero(total.deaths) && IsZero(total.suicides);
}

bool ShowsNothing(const EnemyView& view)
{
    return view.rows.empty();
}

bool ShowsNothing(const std::vector<CString>& nicks)
{
    return nicks.empty();
}

bool ShowsNothing(const SkillTrend& trend)
{
    return trend.points.empty();
}

std::optional<CString> NickNamingNobody(CKillDb& db,
                                        const std::vector<std::optional<CString>>& typed)
{
    for (const std::optional<CString>& nick : typed) {
        // Slots without a nickname are skipped, and the search ends at the first miss, so the
        // order given decides which nickname is reported. It is returned as typed.
        if (nick && !NamesAPlayer(db, *nick)) return nick;
    }
    return std::nullopt;
}

ResultTable WeaponsTable(const WeaponView& view)
{
    ResultTable table;
    table.columns = {
        {"weapon"}, {"kills", true}, {"deaths", true}, {"suicides", true}, {"skill", true}};
    for (const WeaponRow& row : view.rows)
        table.rows.push_back({row.weapon, row.kills, row.deaths, row.suicides, row.skill});
    const WeaponRow& total = view.total;
    // The total is the last row of the same table, so the table has one row even when no weapon is
    // listed.
    table.rows.push_back({total.weapon, total.kills, total.deaths, total.suicides, total.skill});
    return table;
}

ResultTable EnemiesTable(const EnemyView& view)
{
    ResultTable table;
    table.columns = {{"enemy"}, {"kills", true}, {"deaths", true}, {"skill", true}};
    for (const EnemyRow& row : view.rows)
        table.rows.push_back({row.enemy, row.kills, row.deaths, row.skill});
    return table;
}

ResultTable NicksTable(const std::vector<CString>& nicks)
{
    ResultTable table;
    table.columns = {{"nick"}};
    for (const CString& nick : nicks) table.rows.push_back({nick});
    return table;
}

ResultTable PlayersTable(const std::vector<PlayerRow>& rows)
{
    ResultTable table;
    table.columns = {{"nick"},          {"kills", true},       {"deaths", true},
                     {"suicides", true}, {"skill", true},       {"rating", true},
                     {"uncertainty", true}, {"last_seen"}};
    for (const PlayerRow& row : rows) {
        table.rows.push_back({row.nick, FormatString("%lld", row.kills),
                              FormatString("%lld", row.deaths), FormatString("%lld", row.suicides),
                              row.skill, RatingText(row.strength.rating),
                              RatingText(row.strength.uncertainty), DayText(row.lastDay)});
    }
    return table;
}

ResultTable ClansTable(const std::vector<ClanRow>& rows)
{
    ResultTable table;
    table.columns = {{"clan"},           {"members", true}, {"kills", true}, {"deaths", true},
                     {"suicides", true}, {"skill", true},   {"best"}};
    for (const ClanRow& row : rows) {
        // The first member is shown under "best", so each clan passed in must have at least one.
        table.rows.push_back({row.tag, FormatString("%zu", row.members.size()),
                              FormatString("%lld", row.kills), FormatString("%lld", row.deaths),
                              FormatString("%lld", row.suicides), row.skill,
                              row.members.front().nick});
    }
    return table;
}

CString TrendPointMoment(const SkillTrendPoint& point, TrendGrouping grouping)
{
    const CString day = DayText(point.date);
    if (grouping == TrendGrouping::Day) return day;
    // The time is a number of the form HHMMSS: 210433 / 10000 gives 21, and 210433 / 100 % 100
    // gives 4, which makes 21:04. The seconds are dropped.
    return day + FormatString(" %02d:%02d", point.time / 10000, point.time / 100 % 100);
}

ResultTable TrendTable(const SkillTrend& trend)
{
    ResultTable table;
    table.columns = {{"start"}, {"kills", true}, {"deaths", true}, {"skill", true}};
    for (const SkillTrendPoint& point : trend.points) {
        // The grouping belongs to the whole trend, so all rows write their start in the same form.
        table.rows.push_back({TrendPointMoment(point, trend.grouping),
                              FormatString("%d", point.kills), FormatString("%d", point.deaths),
                              point.SkillText()});
    }
    return table;
}
