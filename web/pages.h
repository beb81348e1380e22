// The HTML pages of the server, rendered from the answers of the statistics core.
// They work without JavaScript; the one script only sorts tables in place. No page
// holds inline script or style, so the strict content security policy holds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report/statistics_answers.h"

// What the user asked for, as typed (UTF-8), to fill the forms again and to carry the
// time range along the links.
struct PageForm {
    std::string from;
    std::string to;
    std::string minKills;
    std::string sort;
};

std::string RankingPage(const std::vector<PlayerRow>& rows, const PageForm& form);

struct PlayerPageContent {
    std::string typed;  // the nickname of the URL
    WeaponsAnswer weapons;
    EnemiesAnswer enemies;
    SkillTrend trend;
    PlayerStrength strength;  // over the page's time range
};
std::string PlayerPage(const PlayerPageContent& content, const PageForm& form);

struct VersusPageContent {
    std::string typedWinner, typedLoser;
    WeaponsAnswer weapons;
};
std::string VersusPage(const VersusPageContent& content, const PageForm& form);

// A page that says what went wrong.
std::string ErrorPage(const std::string& title, const std::string& message);

// The links between the pages, with the time range of the form.
std::string PlayerLink(const CString& nick, const PageForm& form);
std::string VersusLink(const CString& winner, const CString& loser, const PageForm& form);
