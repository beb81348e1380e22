/*
 * Turns the bytes of a request into values for the routes, and values back into text for the log
 * and the headers. RequestFromTarget splits a target first and decodes afterwards, so that an
 * encoded separator stays part of its name or value, and lets no decoded piece through that
 * IsCleanUtf8 rejects. LogEscaped and HttpDate stand apart from that path and share no state with
 * it.
 */
#include "web/request_text.h"

#include <cstdio>

#include "web/html_text.h"

namespace {

// The plus signs go first: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". Decoding first would turn
// the encoded plus into a space as well.
std::string QueryDecoded(std::string text)
{
    for (char& ch : text) {
        if (ch == '+') ch = ' ';
    }
    return PercentDecoded(text);
}

}  // namespace

std::optional<WebRequest> RequestFromTarget(const std::string& target)
{
    if (target.empty() || target[0] != '/') return std::nullopt;
    WebRequest request;
    request.target = target;
    const size_t question = target.find('?');
    request.path = PercentDecoded(target.substr(0, question));
    if (!IsCleanUtf8(request.path)) return std::nullopt;
    if (question == std::string::npos) return request;
    const std::string query = target.substr(question + 1);
    // Each pass moves start past the next '&', or to size + 1 after the last pair, which ends the
    // loop. Empty pairs, as in "a=1&&b=2", are skipped.
    for (size_t start = 0; start <= query.size();) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        // Only the first equals sign divides: "a=b=c" gives the value "b=c", and "a" alone gives
        // an empty value.
        const size_t equals = pair.find('=');
        std::string name = QueryDecoded(pair.substr(0, equals));
        std::string value =
            equals == std::string::npos ? std::string() : QueryDecoded(pair.substr(equals + 1));
        if (!IsCleanUtf8(name) || !IsCleanUtf8(value)) return std::nullopt;
        request.parameters.emplace_back(std::move(name), std::move(value));
    }
    return request;
}

bool IsCleanUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned char lead = byte(i);
        if (lead == 0) return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned long codePoint = 0;
        // C0 and C1 could only start overlong forms, and leads past F4 only code points past the
        // limit, so neither range has a branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            codePoint = codePoint << 6 | (byte(i + k) & 0x3F);
        }
        // The lead byte alone doesn't exclude every overlong form: E0 80 80 has a valid shape but
        // decodes to 0, below the 0x800 that a three-byte form must reach.
        const unsigned long smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
        if (codePoint < smallest || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string LogEscaped(const std::string& text)
{
    std::string escaped;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte >= 0x7F || ch == '"' || ch == '\\') {
            // Room for the backslash, the x, two digits and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            escaped += hex;
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

std::string HttpDate(std::time_t time)
{
    // Spelled out here: strftime's names follow the locale, the header's never do.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                  utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}
