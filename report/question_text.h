// The values of a statistics question as people type them, on the command line and
// in the web's forms and URLs.
#pragma once

#include <optional>
#include <string>

#include "platform/text_string.h"

// "YYYY-MM-DD HH:MM", with "T" instead of the blank (as ISO 8601 and a browser's date
// and time field write it), with ":SS" after it, or "YYYY-MM-DD" alone (the day's first
// minute for a start, its last for an end), as a range key; nothing when it is no such
// moment. A moment without seconds stands for its minute's first second, as the window's
// time fields do.
std::optional<CString> MomentKeyFromText(const std::string& text, bool endOfDay);

// The forms MomentKeyFromText takes, for a message that refuses another.
extern const char* const kMomentForms;

// A number of kills: up to 12 decimal digits and nothing else.
std::optional<long long> CountFromText(const std::string& text);
