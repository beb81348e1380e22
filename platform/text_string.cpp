/*
 * Implements a byte string with int positions and counts on top of std::string. Positions out of
 * range are clamped or answered with -1 instead of throwing, and a null string to build from,
 * append or compare counts as empty. Letter case covers ASCII only, so it does not depend on the
 * locale and the bytes of multi-byte characters stay unchanged. Format and FormatString both do
 * their work through FormatV.
 */
#include "platform/text_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool IsWhiteSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Returns an unsigned byte so that CompareNoCase orders bytes above 127 after ASCII, whatever the
// sign of char.
unsigned char FoldCase(char ch)
{
    auto byte = static_cast<unsigned char>(ch);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

size_t ClampIndex(int index, size_t size)
{
    // Must come before the cast, which would turn -1 into a huge number and clamp it to the end.
    // For size 5, -1 gives 0 and 9 gives 5.
    if (index < 0) return 0;
    return std::min(static_cast<size_t>(index), size);
}

}  // namespace

CString::CString(const char* text) : m_text(text ? text : "") {}

// The caller must have `length` readable bytes at `text`; zero bytes among them are kept. A null
// pointer or a length of 0 or less gives an empty string.
CString::CString(const char* text, int length)
    : m_text(text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string())
{
}

CString::CString(char ch, int repeat) : m_text(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const char* other)
{
    if (other) m_text += other;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_text += ch;
    return *this;
}

int CString::Compare(const char* other) const
{
    int result = std::strcmp(m_text.c_str(), other ? other : "");
    // strcmp promises only a sign, so the result is reduced to -1, 0 or 1: for -32 this is 0 - 1 =
    // -1. The comparison ends at the first zero byte.
    return (result > 0) - (result < 0);
}

int CString::CompareNoCase(const char* other) const
{
    const char* a = m_text.c_str();
    const char* b = other ? other : "";
    for (;; ++a, ++b) {
        unsigned char ca = FoldCase(*a);
        unsigned char cb = FoldCase(*b);
        // The terminating zero takes part, so a shorter string sorts first: "ab" against "ABC"
        // compares 0 with 'c' and gives -1.
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

CString CString::Left(int count) const
{
    return CString(m_text.substr(0, ClampIndex(count, m_text.size())));
}

CString CString::Mid(int first) const
{
    return CString(m_text.substr(ClampIndex(first, m_text.size())));
}

CString CString::Mid(int first, int count) const
{
    // The start is at most the size, so substr cannot throw and the subtraction below cannot wrap.
    // For "hello", Mid(3, 10) gives start 3 and 2 characters, "lo"; Mid(9, 1) gives an empty
    // string.
    size_t start = ClampIndex(first, m_text.size());
    return CString(m_text.substr(start, ClampIndex(count, m_text.size() - start)));
}

CString CString::Right(int count) const
{
    size_t length = ClampIndex(count, m_text.size());
    return CString(m_text.substr(m_text.size() - length));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || static_cast<size_t>(start) >= m_text.size()) return -1;
    size_t pos = m_text.find(ch, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const
{
    // A start equal to the size is allowed here, unlike in the search for a character, because an
    // empty `sub` is found there: "abc" with start 3 gives 3.
    if (!sub || start < 0 || static_cast<size_t>(start) > m_text.size()) return -1;
    size_t pos = m_text.find(sub, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    size_t pos = m_text.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(const char* oldText, const char* newText)
{
    // An empty search text would match at the same position forever, as the loop moves on by its
    // length.
    if (!oldText || !*oldText) return 0;
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    int count = 0;
    std::string result;
    size_t pos = 0;
    // Searches the old text and goes on after each match, so inserted text is not replaced again:
    // "aaa" with "aa" to "a" has one hit at 0, then the tail "a" is added, giving "aa".
    for (size_t hit; (hit = m_text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        result.append(m_text, pos, hit - pos).append(to);
        ++count;
    }
    if (count == 0) return 0;
    result.append(m_text, pos, std::string::npos);
    m_text = std::move(result);
    return count;
}

int CString::Replace(char oldCh, char newCh)
{
    int count = 0;
    for (char& ch : m_text) {
        if (ch == oldCh) {
            ch = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Remove(char ch)
{
    size_t before = m_text.size();
    // std::remove only moves the kept characters forward; erase cuts off the leftover tail.
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft()
{
    auto first = std::find_if_not(m_text.begin(), m_text.end(), IsWhiteSpace);
    m_text.erase(m_text.begin(), first);
    return *this;
}

CString& CString::TrimRight()
{
    auto last = std::find_if_not(m_text.rbegin(), m_text.rend(), IsWhiteSpace);
    // base() points just after the last character that is not white space; when there is none it
    // is begin(), and the whole string goes.
    m_text.erase(last.base(), m_text.end());
    return *this;
}

CString& CString::MakeUpper()
{
    for (char& ch : m_text) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
    }
    return *this;
}

CString& CString::MakeLower()
{
    for (char& ch : m_text) ch = static_cast<char>(FoldCase(ch));
    return *this;
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    va_list measure;
    // The measuring pass uses up its argument list, so it gets a copy and `args` remains usable
    // for the second pass.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        // A format that fails leaves an empty string, not the old text.
        m_text.clear();
        return;
    }
    // One byte more than the length for the terminating zero: "%d" with 42 measures 2, needs 3 and
    // stores 2. As m_text changes only after formatting, an argument may point into this string's
    // own text.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    m_text.assign(buffer.data(), static_cast<size_t>(length));
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_text + b.m_text);
}

CString operator+(const CString& a, const char* b)
{
    return CString(a.m_text + (b ? b : ""));
}

CString operator+(const char* a, const CString& b)
{
    return CString((a ? std::string(a) : std::string()) + b.m_text);
}

CString operator+(const CString& a, char b)
{
    return CString(a.m_text + b);
}

CString FormatString(const char* format, ...)
{
    CString result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}
