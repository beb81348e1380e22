// A skill as every face shows it: the kills' share of the fights (kills and deaths) in
// percent, to one decimal.
#pragma once

#include "platform/text_string.h"

// The exact ratio rounded to the nearest tenth, a tie to the even tenth: what "%.1f"
// makes of a value it is given exactly. It is worked out in whole numbers because a
// double is not exact: 21 kills and 91 deaths is 18.75, and 21 / (112 * 0.01) comes
// out a little below it (18.7); 3 kills and 1997 deaths is 0.15, which no double
// holds. "0.0" without any fight.
CString SkillPercentText(long long kills, long long deaths);
