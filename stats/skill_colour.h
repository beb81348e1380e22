// The colour scale of skill percentages, shared by the weapon and enemy views.
#pragma once

#include <cstdint>

#include "platform/text_string.h"

// A Windows colour value (0x00BBGGRR) for a whole-number skill of at most 100:
// grey for 0, then red, orange, yellow, green and turquoise up to 99, white for 100.
std::uint32_t SkillColour(int skill);

// What the colours of a view's rows mean, for a legend: `whose` names the side whose
// skill colours the rows ("the player's"). The colours named are those of SkillColour.
CString SkillColourLegend(const char* whose);

// The whole-number skill of a skill text, read like the C library's atoi: an
// optional sign and the leading digits ("66.7" gives 66, "" gives 0).
int SkillFromText(const CString& text);
