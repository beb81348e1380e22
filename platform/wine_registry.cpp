#include "platform/wine_registry.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "platform/windows_path.h"

namespace {

void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Reads digits of `base` (at most maxDigits) from text at `pos` into a code unit.
unsigned ReadNumber(std::string_view text, size_t& pos, int base, int maxDigits)
{
    unsigned code = 0;
    for (int digits = 0; digits < maxDigits && pos < text.size(); ++digits) {
        const int digit = HexDigit(text[pos]);
        if (digit < 0 || digit >= base) break;
        code = code * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        ++pos;
    }
    return code;
}

// One escape after a backslash at text[pos]; advances pos past it. Characters beyond
// ASCII come out as UTF-8, the encoding of file names on this side.
void Unescape(std::string_view text, size_t& pos, std::string& out)
{
    const char ch = text[pos++];
    switch (ch) {
        case 'a':
            out += '\a';
            return;
        case 'b':
            out += '\b';
            return;
        case 'e':
            out += '\x1b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'v':
            out += '\v';
            return;
        case 'x':
            AppendUtf8(out, ReadNumber(text, pos, 16, 4));
            return;
        default:
            break;
    }
    if (ch >= '0' && ch <= '7') {
        --pos;
        AppendUtf8(out, ReadNumber(text, pos, 8, 3));
        return;
    }
    out += ch;
}

// The text of a quoted string starting at text[pos] == '"', escapes undone; nothing
// when the closing quote is missing.
std::optional<std::string> ParseQuoted(std::string_view text, size_t pos)
{
    std::string out;
    for (++pos; pos < text.size();) {
        const char ch = text[pos++];
        if (ch == '"') return out;
        if (ch == '\\' && pos < text.size()) {
            Unescape(text, pos, out);
        } else {
            out += ch;
        }
    }
    return std::nullopt;
}

// "[Software\\Classes\\Soldat] 1700000000" -> Software\Classes\Soldat
std::optional<std::string> KeyOfHeader(std::string_view line)
{
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view escaped = line.substr(1, close - 1);
    std::string key;
    for (size_t pos = 0; pos < escaped.size();) {
        const char ch = escaped[pos++];
        if (ch == '\\' && pos < escaped.size()) {
            Unescape(escaped, pos, key);
        } else {
            key += ch;
        }
    }
    return key;
}

// The default value line of a key: @="text" or, for an expandable string, @=str(2):"text".
std::optional<std::string> DefaultStringOf(std::string_view line)
{
    for (std::string_view form : {std::string_view("@=\""), std::string_view("@=str(2):\"")}) {
        if (line.starts_with(form)) return ParseQuoted(line, form.size() - 1);
    }
    return std::nullopt;
}

std::optional<std::string> ReadDefaultValue(const std::string& regFile, const std::string& key)
{
    CStdioFile file;
    if (!file.Open(CString(regFile))) return std::nullopt;
    CString line;
    bool inKey = false;
    while (file.ReadString(line)) {
        const std::string_view text = line.str();
        if (const auto header = KeyOfHeader(text)) {
            inKey = EqualNoCase(*header, key);
        } else if (inKey) {
            if (auto value = DefaultStringOf(text)) return value;
        }
    }
    return std::nullopt;
}

}  // namespace

bool ReadClassesRootDefaultValue(const CString& key, CString& value)
{
    const std::string prefix = WinePrefixPath();
    if (prefix.empty()) return false;
    const std::string classesKey = "Software\\Classes\\" + key.str();
    // The user's classes override the machine's, as in the merged view of the root.
    for (const char* regFile : {"/user.reg", "/system.reg"}) {
        if (auto found = ReadDefaultValue(prefix + regFile, classesKey)) {
            value = CString(std::move(*found));
            return true;
        }
    }
    return false;
}
