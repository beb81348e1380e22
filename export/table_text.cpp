/*
 * Turns a table into CSV or tab-separated text by passing the header and then each row through the
 * same line builder, so both follow the same rules. A CSV field is first guarded against being run
 * as a formula, then quoted, then converted to UTF-8; a tab-separated cell only loses its tabs and
 * line breaks. The functions share no state, and the conversion and the file name cleaning can be
 * used on their own.
 */
#include "export/table_text.h"

#include <cstdlib>

namespace {

bool NeedsQuotes(const CString& field)
{
    for (const char ch : field.str()) {
        if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') return true;
    }
    return false;
}

// A whole number or a decimal such as "-100.0": what a spreadsheet reads as a
// number, not a formula.
bool IsPlainNumber(const CString& text)
{
    // An empty text would otherwise pass as a number, since strtod stops at once on the
    // terminator.
    if (text.IsEmpty()) return false;
    char* end = nullptr;
    std::strtod(text.GetString(), &end);
    // The whole text must have been consumed: "-100.0" is a number, while "-1+2" stops at the
    // second sign and is not. strtod skips leading blanks, so those are refused separately.
    return *end == '\0' && text.GetAt(0) != ' ';
}

bool StartsFormula(const CString& text)
{
    if (text.IsEmpty()) return false;
    const char first = text.GetAt(0);
    const bool trigger = first == '=' || first == '+' || first == '-' || first == '@';
    return trigger && !IsPlainNumber(text);
}

CString CsvField(const CString& text, FormulaGuard guard)
{
    // The apostrophe goes in before the quoting so that it ends up inside the quotes, as part of
    // the cell: =A1,B1 becomes "'=A1,B1".
    CString field = guard == FormulaGuard::On && StartsFormula(text) ? "'" + text : text;
    if (NeedsQuotes(field)) {
        // Inner quotes are doubled before the outer ones are added, which would otherwise be
        // doubled too.
        field.Replace("\"", "\"\"");
        field = "\"" + field + "\"";
    }
    return Latin1ToUtf8(field);
}

CString CsvRecord(const std::vector<CString>& fields, FormulaGuard guard)
{
    CString record;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) record += ',';
        record += CsvField(fields[i], guard);
    }
    return record + "\r\n";
}

CString TabSeparatedLine(const std::vector<CString>& cells)
{
    CString line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += '\t';
        CString cell = cells[i];
        // Each character is replaced singly, so a CR LF pair becomes two blanks.
        for (const char breaker : {'\t', '\r', '\n'}) cell.Replace(breaker, ' ');
        line += cell;
    }
    return line + "\n";
}

}  // namespace

CString CsvText(const TextTable& table, FormulaGuard guard)
{
    CString text = CsvRecord(table.header, guard);
    for (const auto& row : table.rows) text += CsvRecord(row, guard);
    return text;
}

CString TabSeparatedText(const TextTable& table)
{
    CString text = TabSeparatedLine(table.header);
    for (const auto& row : table.rows) text += TabSeparatedLine(row);
    return text;
}

CString Latin1ToUtf8(const CString& text)
{
    std::string utf8;
    utf8.reserve(text.str().size());
    for (const char ch : text.str()) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the ASCII test
        // below.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            utf8 += ch;
        } else {
            // The upper two bits go into the lead byte and the lower six into the second: 0xE9
            // becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return CString(std::move(utf8));
}

CString SafeFileNamePart(const CString& text)
{
    CString safe = text;
    for (int i = 0; i < safe.GetLength(); ++i) {
        // Unsigned for the same reason as above: a signed accented letter would count as a control
        // character.
        const auto byte = static_cast<unsigned char>(safe.GetAt(i));
        const bool reserved = CString("/\\:*?\"<>|").Find(static_cast<char>(byte)) >= 0;
        if (byte < 0x20 || byte == 0x7F || reserved) safe.SetAt(i, '_');
    }
    return safe;
}
