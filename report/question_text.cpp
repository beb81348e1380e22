/*
 * Turns typed text into checked values or into nothing. For a moment, the length picks the form,
 * each character is held against it, and only then are digits converted and their ranges checked.
 */
#include "report/question_text.h"

#include <cctype>

namespace {

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

std::optional<long long> CountFromText(const std::string& text)
{
    // Twelve digits always fit into long long, so std::stoll cannot throw below; an empty text
    // would make it throw.
    if (text.empty() || text.size() > 12) return std::nullopt;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    }
    return std::stoll(text);
}

const char* const kMomentForms =
    "YYYY-MM-DD, YYYY-MM-DD HH:MM or YYYY-MM-DDTHH:MM, seconds optional";

std::optional<CString> MomentKeyFromText(const std::string& text, bool endOfDay)
{
    // d stands for a digit, T for a blank or a T; every other character for itself.
    static const std::string forms[] = {"dddd-dd-dd", "dddd-dd-ddTdd:dd", "dddd-dd-ddTdd:dd:dd"};
    const std::string* form = nullptr;
    for (const std::string& candidate : forms) {
        // The forms are 10, 16 and 19 characters long, so at most one matches.
        if (candidate.size() == text.size()) form = &candidate;
    }
    if (!form) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const bool digit = std::isdigit(static_cast<unsigned char>(ch)) != 0;
        const char wanted = (*form)[i];
        if (wanted == 'd' ? !digit : wanted == 'T' ? ch != 'T' && ch != ' ' : ch != wanted)
            return std::nullopt;
    }
    const auto number = [&](size_t at) { return std::stoi(text.substr(at, 2)); };
    const int year = std::stoi(text.substr(0, 4)), month = number(5), day = number(8);
    int hour = 0, minute = 0, second = 0;
    if (text.size() > 10) {
        hour = number(11);
        minute = number(14);
        if (text.size() > 16) second = number(17);
    } else if (endOfDay) {
        hour = 23;
        minute = 59;
    }
    // The month is checked before DaysInMonth uses it as an array index, so the order of these
    // conditions matters.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return FormatString("%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute, second);
}
