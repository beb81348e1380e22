/*
 * Stores the main window's filter, mode and position as text values in an INI section and reads
 * them back. `WriteLastView` and `ReadLastView` share key names and formats, so a change to one
 * needs the same change in the other. Small parsers turn bad text into a fallback or nothing, so
 * one damaged value does not discard the whole view.
 */
#include "settings/last_view.h"

#include <cstdio>
#include <string>

#include "platform/profile_file.h"

namespace {

const char kSection[] = "VIEW";
const char kMomentFormat[] = "%Y-%m-%d %H:%M:%S";

CString ReadText(const char* key, const CString& iniPath)
{
    char buffer[260];
    // The buffer limits a value to 259 characters and the terminator; a longer one comes back cut.
    GetPrivateProfileString(kSection, key, "", buffer, sizeof buffer, iniPath);
    return CString(buffer);
}

bool ReadFlag(const char* key, const CString& iniPath)
{
    return ReadText(key, iniPath) == "1";
}

// A local date and time as written by WriteLastView; `fallback` when unreadable.
CTime ReadMoment(const char* key, const CString& iniPath, CTime fallback)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char rest = 0;
    const CString text = ReadText(key, iniPath);
    // The trailing `%c` detects leftovers: an exact date converts 6 fields, while `2024-05-01
    // 12:00:00x` converts 7 and is refused, as is a date that lacks a part.
    if (std::sscanf(text.GetString(), "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute,
                    &second, &rest) != 6)
        return fallback;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59 || hour < 0 || minute < 0 || second < 0)
        return fallback;
    return CTime(year, month, day, hour, minute, second);
}

// A number as written by WriteLastView; nothing when missing or unreadable.
std::optional<int> ReadNumber(const char* key, const CString& iniPath)
{
    int number = 0;
    char rest = 0;
    // `640` converts one field and is taken, `640x` converts two and is refused, and an empty text
    // converts none.
    if (std::sscanf(ReadText(key, iniPath).GetString(), "%d%c", &number, &rest) != 1) return {};
    return number;
}

std::optional<WindowPlace> ReadPlace(const CString& iniPath)
{
    const std::optional<int> left = ReadNumber("WINDOW_LEFT", iniPath);
    const std::optional<int> top = ReadNumber("WINDOW_TOP", iniPath);
    const std::optional<int> height = ReadNumber("WINDOW_HEIGHT", iniPath);
    // The position counts only as a whole. Left and top may be negative, but a height of zero or
    // less voids all three.
    if (!left || !top || !height || *height <= 0) return {};
    return WindowPlace{*left, *top, *height};
}

}  // namespace

LastView ReadLastView(const CString& iniPath, CTime from, CTime to)
{
    LastView view;
    view.winner = ReadText("WINNER", iniPath);
    view.byLoser = ReadFlag("LOSER", iniPath);
    view.loser = ReadText("LOSER_NICK", iniPath);
    view.byTime = ReadFlag("TIME", iniPath);
    view.from = ReadMoment("TIME_FROM", iniPath, from);
    view.to = ReadMoment("TIME_TO", iniPath, to);
    // A range that ends before it begins is no range to come back to.
    if (view.to.GetTime() < view.from.GetTime()) {
        // Both ends are replaced, as one stored end paired with a default could again be in the
        // wrong order.
        view.from = from;
        view.to = to;
    }
    // Only the exact word selects the enemies; a missing or unknown mode gives the weapon
    // statistics.
    view.topEnemies = ReadText("MODE", iniPath) == "enemies";
    view.place = ReadPlace(iniPath);
    return view;
}

bool WriteLastView(const LastView& view, const CString& iniPath)
{
    ProfileValues values = {
        {"WINNER", view.winner.str()},
        {"LOSER", view.byLoser ? "1" : "0"},
        {"LOSER_NICK", view.loser.str()},
        {"TIME", view.byTime ? "1" : "0"},
        {"TIME_FROM", view.from.Format(kMomentFormat).str()},
        {"TIME_TO", view.to.Format(kMomentFormat).str()},
        {"MODE", view.topEnemies ? "enemies" : "weapons"},
    };
    // The three keys go in together, since `ReadPlace` accepts no partial set.
    if (view.place) {
        values.push_back({"WINDOW_LEFT", std::to_string(view.place->left)});
        values.push_back({"WINDOW_TOP", std::to_string(view.place->top)});
        values.push_back({"WINDOW_HEIGHT", std::to_string(view.place->height)});
    }
    return WritePrivateProfileValues(kSection, values, iniPath) != FALSE;
}
