/*
 * Divides in whole numbers and rounds by the remainder.
 */
#include "stats/skill_percent.h"

CString SkillPercentText(long long kills, long long deaths)
{
    const long long fights = kills + deaths;
    if (fights <= 0) return "0.0";
    // Tenths of a percent: 1000 * kills / fights, rounded.
    long long tenths = 1000 * kills / fights;
    // 21 kills and 91 deaths give 187 rest 56; twice 56 equals 112 and 187 is odd, so 188: "18.8".
    const long long twiceRest = 2 * (1000 * kills % fights);
    if (twiceRest > fights || (twiceRest == fights && tenths % 2 == 1)) ++tenths;
    return FormatString("%lld.%lld", tenths / 10, tenths % 10);
}
