#include "stats/skill_trend.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "db/kill_db.h"
#include "db/kill_statements.h"

namespace {

// One row of the statement: a session's or a day's kills on one day.
struct GroupDay {
    long long group;
    SkillTrendPoint counts;
};

long long Moment(const SkillTrendPoint& point)
{
    return point.date * 1000000LL + point.time;
}

void Add(SkillTrendPoint& sum, const SkillTrendPoint& part)
{
    if (sum.kills + sum.deaths == 0 || Moment(part) < Moment(sum)) {
        sum.date = part.date;
        sum.time = part.time;
    }
    sum.kills += part.kills;
    sum.deaths += part.deaths;
}

// The points in the order of their first kill (ties by group).
std::vector<SkillTrendPoint> Grouped(const std::vector<GroupDay>& rows)
{
    std::map<long long, SkillTrendPoint> groups;
    for (const GroupDay& row : rows) Add(groups[row.group], row.counts);
    std::vector<SkillTrendPoint> points;
    points.reserve(groups.size());
    for (const auto& [group, point] : groups) points.push_back(point);
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return Moment(a) < Moment(b); });
    return points;
}

// Whether the player has more sessions in the range than get a point each.
std::optional<bool> HasManySessions(CKillDb& db, const SkillTrendQuery& query)
{
    const int limit = static_cast<int>(kMostSessionPoints) + 1;
    if (!db.Execute(SkillTrendSessionsStatement(query, limit))) {
        db.CloseCursor();
        return std::nullopt;
    }
    int sessions = 0;
    while (db.Fetch()) ++sessions;
    db.CloseCursor();
    return sessions >= limit;
}

std::optional<std::vector<GroupDay>> FetchRows(CKillDb& db, TrendRows grouping,
                                               const SkillTrendQuery& query)
{
    if (!db.Execute(SkillTrendStatement(grouping, query))) {
        db.CloseCursor();
        return std::nullopt;
    }
    std::vector<GroupDay> rows;
    while (db.Fetch()) {
        GroupDay row{};
        row.group = std::atoll(db.GetColumn(1));
        row.counts.date = std::atoi(db.GetColumn(2));
        row.counts.time = std::atoi(db.GetColumn(3));
        row.counts.kills = std::atoi(db.GetColumn(4));
        row.counts.deaths = std::atoi(db.GetColumn(5));
        rows.push_back(row);
    }
    db.CloseCursor();
    return rows;
}

}  // namespace

std::optional<SkillTrend> ComputeSkillTrend(CKillDb& db, const SkillTrendQuery& query)
{
    // Counting the sessions first lets a long range be grouped by day in the
    // database, in the order of a time index, instead of sorting every kill.
    const std::optional<bool> perDay = HasManySessions(db, query);
    if (!perDay) return std::nullopt;
    const auto rows = FetchRows(db, *perDay ? TrendRows::Days : TrendRows::SessionDays, query);
    if (!rows) return std::nullopt;
    SkillTrend trend;
    trend.grouping = *perDay ? TrendGrouping::Day : TrendGrouping::Session;
    trend.points = Grouped(*rows);
    return trend;
}

CString TrendPointLabel(const SkillTrendPoint& point, TrendGrouping grouping)
{
    const int year = point.date / 10000;
    const int month = point.date / 100 % 100;
    const int day = point.date % 100;
    if (grouping == TrendGrouping::Day) return FormatString("%02d.%02d.%04d", day, month, year);
    return FormatString("%02d.%02d.%04d %02d:%02d", day, month, year, point.time / 10000,
                        point.time / 100 % 100);
}
