/*
 * Escapes text for HTML and URLs, and decodes percent-encoded path segments. The Latin-1 overloads
 * convert to UTF-8 and pass on to the UTF-8 ones, so the escaping rules stand in one place.
 */
#include "web/html_text.h"

#include <cctype>
#include <cstdio>

#include "export/table_text.h"

std::string Html(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // The cast keeps UTF-8 bytes from 0x80 up out of this test where char is signed.
                // Tab and newline are below 0x20 and are replaced too.
                if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
                    out += "\xEF\xBF\xBD";
                else
                    out += ch;
        }
    }
    return out;
}

std::string Html(const CString& latin1)
{
    return Html(Latin1ToUtf8(latin1).str());
}

std::string UrlComponent(const std::string& utf8)
{
    std::string out;
    for (char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += ch;
        } else {
            // Room for '%', two hex digits and the closing zero. Latin-1 0xE9 arrives here as the
            // UTF-8 bytes C3 A9 and becomes %C3%A9.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

std::string UrlComponent(const CString& latin1)
{
    return UrlComponent(Latin1ToUtf8(latin1).str());
}

std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" becomes "A", while "%4" is copied unchanged.
        // Checking them first also keeps std::stoi from throwing.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
