/*
 * Converts between local calendar fields and a count of seconds through the C library: mktime on
 * the way in, localtime_r afresh for each getter and each Format, so only the seconds are stored.
 */
#include "platform/local_time.h"

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm fields = {};
    // struct tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2, and
    // GetYear and GetMonth add the offsets back.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    m_time = mktime(&fields);
}

CTime CTime::GetCurrentTime()
{
    return CTime(time(nullptr));
}

struct tm CTime::Local() const
{
    struct tm fields = {};
    localtime_r(&m_time, &fields);
    return fields;
}

int CTime::GetYear() const
{
    return Local().tm_year + 1900;
}
int CTime::GetMonth() const
{
    return Local().tm_mon + 1;
}
int CTime::GetDay() const
{
    return Local().tm_mday;
}
int CTime::GetHour() const
{
    return Local().tm_hour;
}
int CTime::GetMinute() const
{
    return Local().tm_min;
}
int CTime::GetSecond() const
{
    return Local().tm_sec;
}

CString CTime::Format(const char* format) const
{
    const struct tm fields = Local();
    // strftime gives 0 both for "too small" and for an empty result, so grow a few times.
    for (size_t size = 256; size <= 65536; size *= 4) {
        std::string text(size, '\0');
        size_t length = strftime(text.data(), size, format, &fields);
        // Sizes run 256, 1024, 4096, 16384, 65536; at the last a length of 0 is accepted as an
        // empty text.
        if (length > 0 || size >= 65536) {
            text.resize(length);
            return CString(std::move(text));
        }
    }
    return CString();
}
