// The skill chart of a player's page, drawn on the server as SVG: the window's chart
// with kills and deaths as bars per session or day and the skill as a line, and each
// point's numbers in its tooltip (an SVG title, shown without any script).
#pragma once

#include <string>

#include "stats/skill_trend.h"

// An <svg> element for a page; `title` is plain text (escaped here).
std::string SkillTrendSvg(const SkillTrend& trend, const CString& title);
