// A player's skill over time: kills, deaths and skill per play session or, over
// a long range, per day, computed by one grouped statement.
#pragma once

#include <optional>
#include <vector>

#include "db/kill_statements.h"
#include "platform/text_string.h"
#include "stats/skill_percent.h"

class CKillDb;

struct SkillTrendPoint {
    int date = 0;  // yyyymmdd and hhmmss of the first kill in the session or day
    int time = 0;
    int kills = 0;
    int deaths = 0;
    // kills / (kills + deaths) in percent; every point has at least one of them. The
    // value places the point on a chart; the text is what is shown of it.
    double Skill() const { return kills * 100.0 / (kills + deaths); }
    CString SkillText() const { return SkillPercentText(kills, deaths); }
};

enum class TrendGrouping { Session, Day };

struct SkillTrend {
    TrendGrouping grouping = TrendGrouping::Session;
    std::vector<SkillTrendPoint> points;  // oldest first
};

// Up to this many sessions each get a point of their own; more are grouped by day.
constexpr size_t kMostSessionPoints = 60;

// Nothing when the statement failed. A session that runs past midnight is one
// point when grouped by session and counts on each of its days when grouped by day.
std::optional<SkillTrend> ComputeSkillTrend(CKillDb& db, const SkillTrendQuery& query);

// "13.12.2026 21:04" for a session, "13.12.2026" for a day.
CString TrendPointLabel(const SkillTrendPoint& point, TrendGrouping grouping);
