// The statistics questions that the command line and the web answer alike: each
// question's nicknames are matched as the window matches them, its view computed by
// the core, and its result given as the same table, so that `fragora-stats --format
// json` and the web's JSON agree to the byte.
#pragma once

#include <optional>
#include <vector>

#include "db/kill_db.h"
#include "report/result_table.h"
#include "stats/clan_tags.h"
#include "stats/player_ranking.h"
#include "stats/skill_trend.h"
#include "stats/statistics_reporter.h"
#include "stats/top_enemies.h"
#include "stats/weapon_stats.h"

struct StatisticsQuestion {
    // Nicknames as the database holds them (Latin-1), as typed.
    std::optional<CString> winner;
    std::optional<CString> loser;
    std::optional<CString> victimsOf;
    // Bounds of the time range as 14-digit keys; a missing bound is open.
    std::optional<CString> fromKey;
    std::optional<CString> toKey;
    // The ranking's.
    long long minKills = 1;
    PlayerOrder order = PlayerOrder::Rating;
};

// The question's time range; its nicknames are left to each answer.
StatisticsFilter TimeFilter(const StatisticsQuestion& question);

// Each answer names the nicknames it was computed for, as matched.
struct WeaponsAnswer {
    WeaponView view;
    std::optional<CString> winner;
    std::optional<CString> loser;
};
WeaponsAnswer AnswerWeapons(CKillDb& db, const StatisticsQuestion& question,
                            StatisticsReporter& reporter);

// question.winner is required.
struct EnemiesAnswer {
    EnemyView view;
    CString winner;
};
EnemiesAnswer AnswerEnemies(CKillDb& db, const StatisticsQuestion& question,
                            StatisticsReporter& reporter);

// Every nickname that killed somebody else, or the victims of question.victimsOf,
// matched among the range's winners.
struct NicksAnswer {
    std::vector<CString> nicks;
    std::optional<CString> victimsOf;
};
NicksAnswer AnswerNicks(CKillDb& db, const StatisticsQuestion& question);

// Nothing when the statement failed.
std::optional<std::vector<PlayerRow>> AnswerPlayers(CKillDb& db,
                                                    const StatisticsQuestion& question);

// The skill of question.winner over time, against everyone or question.loser; no
// trend when the statement failed.
struct TrendAnswer {
    std::optional<SkillTrend> trend;
    CString winner;
    std::optional<CString> loser;
};
TrendAnswer AnswerTrend(CKillDb& db, const StatisticsQuestion& question);

// Whether an answer shows nothing at all: only then may one of its nicknames name no
// player (an answer that shows something proves that its nicknames name players).
bool ShowsNothing(const WeaponView& view);
bool ShowsNothing(const EnemyView& view);
bool ShowsNothing(const std::vector<CString>& nicks);
bool ShowsNothing(const SkillTrend& trend);

// The first typed nickname (of those given) that names no player of all time, as the
// lists would take it.
std::optional<CString> NickNamingNobody(CKillDb& db,
                                        const std::vector<std::optional<CString>>& typed);

// The answers as the tables the command line prints.
ResultTable WeaponsTable(const WeaponView& view);
ResultTable EnemiesTable(const EnemyView& view);
ResultTable NicksTable(const std::vector<CString>& nicks);
ResultTable PlayersTable(const std::vector<PlayerRow>& rows);
ResultTable ClansTable(const std::vector<ClanRow>& rows);
ResultTable TrendTable(const SkillTrend& trend);

// "2026-12-13 21:04" for a session's point, "2026-12-13" for a day's.
CString TrendPointMoment(const SkillTrendPoint& point, TrendGrouping grouping);
