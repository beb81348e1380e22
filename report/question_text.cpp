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
    if (text.empty() || text.size() > 12) return std::nullopt;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    }
    return std::stoll(text);
}

std::optional<CString> MomentKeyFromText(const std::string& text, bool endOfDay)
{
    // d stands for a digit; every other character of the pattern for itself.
    const std::string pattern = text.size() <= 10 ? "dddd-dd-dd" : "dddd-dd-dd dd:dd";
    if (text.size() != pattern.size()) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return std::nullopt;
    }
    const auto number = [&](size_t at, size_t length) {
        return std::stoi(text.substr(at, length));
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    int hour = 0, minute = 0;
    if (text.size() > 10) {
        hour = number(11, 2);
        minute = number(14, 2);
    } else if (endOfDay) {
        hour = 23;
        minute = 59;
    }
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59)
        return std::nullopt;
    return FormatString("%04d%02d%02d%02d%02d00", year, month, day, hour, minute);
}
