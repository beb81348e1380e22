/*
 * Reads a player's kills and deaths per session and day into memory, then folds those rows into
 * chart points. One folding routine serves both groupings, given a function that picks the key of
 * a row, so switching from sessions to days needs no second statement. A label is cut from the
 * point's packed date and time.
 */
#include "stats/skill_trend.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "db/kill_db.h"
#include "db/kill_statements.h"

namespace {

// One row of the statement: a session's kills on one day.
struct SessionDay {
    long long session;
    SkillTrendPoint counts;
};

long long Moment(const SkillTrendPoint& point)
{
    // yyyymmdd moves six digits left to make room for hhmmss; the product exceeds a 32-bit int,
    // hence the LL.
    return point.date * 1000000LL + point.time;
}

void Add(SkillTrendPoint& sum, const SkillTrendPoint& part)
{
    // A sum without counts is a new group and takes the part's moment, as its own 0 would pass for
    // the earliest.
    if (sum.kills + sum.deaths == 0 || Moment(part) < Moment(sum)) {
        sum.date = part.date;
        sum.time = part.time;
    }
    sum.kills += part.kills;
    sum.deaths += part.deaths;
}

// The points in the order of their first kill (ties by key).
std::vector<SkillTrendPoint> Grouped(const std::vector<SessionDay>& rows,
                                     long long (*keyOf)(const SessionDay&))
{
    std::map<long long, SkillTrendPoint> groups;
    for (const SessionDay& row : rows) Add(groups[keyOf(row)], row.counts);
    std::vector<SkillTrendPoint> points;
    points.reserve(groups.size());
    for (const auto& [key, point] : groups) points.push_back(point);
    // The map runs in key order, which the stable sort keeps for equal moments.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return Moment(a) < Moment(b); });
    return points;
}

long long SessionOf(const SessionDay& row)
{
    return row.session;
}

long long DayOf(const SessionDay& row)
{
    return row.counts.date;
}

}  // namespace

std::optional<SkillTrend> ComputeSkillTrend(CKillDb& db, const SkillTrendQuery& query)
{
    if (!db.Execute(SkillTrendStatement(query))) {
        db.CloseCursor();
        return std::nullopt;
    }
    std::vector<SessionDay> rows;
    while (db.Fetch()) {
        SessionDay row{};
        row.session = std::atoll(db.GetColumn(1));
        row.counts.date = std::atoi(db.GetColumn(2));
        row.counts.time = std::atoi(db.GetColumn(3));
        row.counts.kills = std::atoi(db.GetColumn(4));
        row.counts.deaths = std::atoi(db.GetColumn(5));
        rows.push_back(row);
    }
    db.CloseCursor();

    SkillTrend trend;
    trend.points = Grouped(rows, &SessionOf);
    // 60 sessions stay sessions; from 61 on the same rows are added up by day instead.
    if (trend.points.size() > kMostSessionPoints) {
        trend.grouping = TrendGrouping::Day;
        trend.points = Grouped(rows, &DayOf);
    }
    return trend;
}

CString TrendPointLabel(const SkillTrendPoint& point, TrendGrouping grouping)
{
    // 20261213 gives 2026, 12 and 13.
    const int year = point.date / 10000;
    const int month = point.date / 100 % 100;
    const int day = point.date % 100;
    if (grouping == TrendGrouping::Day) return FormatString("%02d.%02d.%04d", day, month, year);
    return FormatString("%02d.%02d.%04d %02d:%02d", day, month, year, point.time / 10000,
                        point.time / 100 % 100);
}
