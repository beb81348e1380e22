// Shared by the statistics tests: kills from the sample generator, and the
// numbers every view should show, counted over a plain kill list without SQL.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"

// The database compares nicknames and weapons ignoring the letter case of A-Z.
inline std::string Folded(const std::string& text)
{
    std::string folded = text;
    for (char& ch : folded) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return folded;
}
inline bool SameName(const std::string& a, const std::string& b)
{
    return Folded(a) == Folded(b);
}
inline bool NameLess(const std::string& a, const std::string& b)
{
    return Folded(a) < Folded(b);
}

inline long long MomentOf(const TestKill& kill)
{
    return kill.kdate * 1000000LL + kill.ktime;
}

// Distinct names (ignoring case) in ascending order.
inline std::vector<std::string> SortedDistinct(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), NameLess);
    names.erase(std::unique(names.begin(), names.end(), SameName), names.end());
    return names;
}

// The kills an import of a seeded sample game directory stores.
inline std::vector<TestKill> GeneratedKills(unsigned seed, int players = 40, int sessions = 12)
{
    TempDir gameDir;
    GameDirOptions options;
    options.directory = gameDir.path();
    options.seed = seed;
    options.players = players;
    options.sessions = sessions;
    options.demos = 0;
    options.now = 1711000000;  // March 2024, so every run sees the same stamps
    const GameDirSummary summary = GenerateGameDir(options);
    std::vector<TestKill> kills;
    for (const ExpectedKill& kill : LoadExpectedKills(summary.killsTsv)) {
        kills.push_back(
            {kill.kdate, kill.ktime, kill.winner.c_str(), kill.loser.c_str(), kill.weapon.c_str()});
    }
    return kills;
}

struct Counts {
    long long kills = 0, deaths = 0, suicides = 0;
};

struct Filter {
    std::optional<std::string> winner, loser;
    std::optional<std::pair<long long, long long>> range;  // inclusive moments
};

// The three counts of every weapon under a filter, counted from the kill list.
inline std::map<std::string, Counts> CountByWeapon(const std::vector<TestKill>& kills,
                                                   const Filter& f)
{
    std::map<std::string, Counts> counts;
    for (const TestKill& kill : kills) {
        const std::string weapon = Folded(kill.weapon.str());
        counts[weapon];
        if (f.range && (MomentOf(kill) < f.range->first || MomentOf(kill) > f.range->second))
            continue;
        const std::string winner = kill.winner.str(), loser = kill.loser.str();
        const auto is = [](const std::string& name, const std::optional<std::string>& who) {
            return !who || SameName(name, *who);
        };
        if (SameName(winner, loser)) {
            const bool both = f.winner && f.loser;
            if (!both && is(winner, f.winner) && is(winner, f.loser)) counts[weapon].suicides++;
            continue;
        }
        if (is(winner, f.winner) && is(loser, f.loser)) counts[weapon].kills++;
        if ((f.winner || f.loser) && is(loser, f.winner) && is(winner, f.loser))
            counts[weapon].deaths++;
    }
    return counts;
}

inline void ExpectSkill(const std::string& cell, long long kills, long long deaths)
{
    if (kills > 0 && deaths == 0) {
        EXPECT_EQ(cell, "100.0");
    } else if (kills == 0 && deaths > 0) {
        EXPECT_EQ(cell, "-100.0");
    } else if (kills == 0) {
        EXPECT_EQ(cell, "0.0");
    } else {
        EXPECT_NEAR(std::atof(cell.c_str()), 100.0 * kills / (kills + deaths), 0.05 + 1e-9) << cell;
    }
}

// Skill above 0 first (highest first), then -100.0, then 0.0; equal skills
// alphabetically.
inline bool ShownBefore(const std::pair<std::string, double>& a,
                        const std::pair<std::string, double>& b)
{
    const auto rank = [](double skill) { return skill > 0 ? 0 : skill < 0 ? 1 : 2; };
    if (rank(a.second) != rank(b.second)) return rank(a.second) < rank(b.second);
    if (a.second != b.second) return a.second > b.second;
    return NameLess(a.first, b.first);
}

// The busiest victim of `winner`, so the pair has kills both ways.
inline std::string FavouriteVictim(const std::vector<TestKill>& kills, const std::string& winner)
{
    std::map<std::string, int> victims;
    for (const TestKill& kill : kills) {
        if (SameName(kill.winner.str(), winner) && !SameName(kill.loser.str(), winner))
            victims[kill.loser.str()]++;
    }
    return std::max_element(victims.begin(), victims.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

// Generated kills with apostrophes in nicknames and a weapon, and kills on the
// edges of kFilterCaseRange.
inline std::vector<TestKill> FilterCaseKills()
{
    std::vector<TestKill> kills = GeneratedKills(7);
    // Apostrophes in nicknames (as a rename can write them) and in a weapon.
    for (int i = 0; i < 3; ++i)
        kills.push_back({20240305, 120000 + i, "O'Neil", "Major", "Rock'n'Roll"});
    kills.push_back({20240305, 120100, "Major", "O'Neil", "Rock'n'Roll"});
    kills.push_back({20240305, 120200, "O'Neil", "O'Neil", "Rock'n'Roll"});
    // On the range's edges: the start minute's second 00 counts and the second
    // before it does not; the end minute's second 00 counts and its second 30
    // does not.
    kills.push_back({20240210, 132700, "Major", "Edge", "Edge Start"});
    kills.push_back({20240210, 132659, "Major", "Edge", "Edge Start"});
    kills.push_back({20240305, 235900, "Major", "Edge", "Edge End"});
    kills.push_back({20240305, 235930, "Major", "Edge", "Edge End"});
    return kills;
}

// 10.02.2024 13:27 to 05.03.2024 23:59, as a range given with seconds (13:27:41
// and 23:59:59) is narrowed to whole minutes.
inline constexpr std::pair<long long, long long> kFilterCaseRange{20240210132700LL,
                                                                  20240305235900LL};

// Every combination of the nickname filters, with and without the time range.
inline std::vector<std::pair<std::string, Filter>> FilterCases(const std::vector<TestKill>& kills)
{
    const std::string victim = FavouriteVictim(kills, "Major");
    std::vector<std::pair<std::string, Filter>> cases;
    for (bool timed : {false, true}) {
        const auto r = timed ? std::optional(kFilterCaseRange) : std::nullopt;
        const std::string t = timed ? " + time" : "";
        cases.push_back({"none" + t, {std::nullopt, std::nullopt, r}});
        cases.push_back({"winner" + t, {"Major", std::nullopt, r}});
        cases.push_back({"loser" + t, {std::nullopt, victim, r}});
        cases.push_back({"both" + t, {"Major", victim, r}});
        cases.push_back({"apostrophes" + t, {"O'Neil", "Major", r}});
    }
    return cases;
}
