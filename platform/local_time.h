// CTime: a moment as seconds since 1970, read and formatted in local time.
#pragma once

#include <compare>
#include <ctime>

#include "platform/text_string.h"

class CTime {
public:
    CTime() = default;
    CTime(time_t time) : m_time(time) {}  // NOLINT(google-explicit-constructor): used like a number
    // Local calendar time; whether daylight saving applies is left to the C library
    // (mktime with tm_isdst = -1). Out-of-range fields are normalised as mktime does.
    CTime(int year, int month, int day, int hour, int minute, int second);

    static CTime GetCurrentTime();

    time_t GetTime() const { return m_time; }
    // Local calendar fields (month 1-12, day 1-31).
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // strftime on the local time, e.g. Format("%d.%m.%y %H:%M").
    CString Format(const char* format) const;

    friend bool operator==(CTime a, CTime b) { return a.m_time == b.m_time; }
    friend auto operator<=>(CTime a, CTime b) { return a.m_time <=> b.m_time; }

    // Spans are plain seconds.
    friend CTime operator+(CTime a, time_t seconds) { return CTime(a.m_time + seconds); }
    friend CTime operator-(CTime a, time_t seconds) { return CTime(a.m_time - seconds); }
    friend time_t operator-(CTime a, CTime b) { return a.m_time - b.m_time; }

private:
    struct tm Local() const;

    time_t m_time = 0;
};
