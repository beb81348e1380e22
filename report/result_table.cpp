/*
 * Writes one table in any of three notations, with FormatResult choosing the writer. The JSON and
 * aligned writers convert cells from Latin-1 to UTF-8 and take column names as UTF-8 already. They
 * index columns and cells by the same number without a check, so each row needs exactly one cell
 * per column.
 */
#include "report/result_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "export/table_text.h"

namespace {

std::string FormatCsv(const ResultTable& table)
{
    TextTable text;
    for (const ResultColumn& column : table.columns) text.header.push_back(column.name);
    text.rows = table.rows;
    // Nicknames come from other players: a spreadsheet must not run one as a formula.
    return CsvText(text, FormulaGuard::On).str();
}

// JSON's number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?
bool IsJsonNumber(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // A leading zero may only stand alone: "0" and "0.5" pass, "007" does not.
    if (i == digits || (text[digits] == '0' && i - digits > 1)) return false;
    if (i < text.size() && text[i] == '.') {
        const size_t fraction = ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i == fraction) return false;
    }
    // Anything left over, such as an exponent or a percent sign, makes the text no number here.
    return i == text.size();
}

std::string JsonValue(const ResultColumn& column, const CString& cell)
{
    const std::string text = Latin1ToUtf8(cell).str();
    if (!column.numeric) return JsonString(text);
    if (text.empty()) return "null";
    // A cell of a numeric column that breaks the number grammar is quoted, because writing it bare
    // would make the whole document invalid JSON.
    return IsJsonNumber(text) ? text : JsonString(text);
}

std::string FormatJson(const ResultTable& table)
{
    std::string out = "[";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out += r ? ",\n  {" : "\n  {";
        for (size_t c = 0; c < table.columns.size(); ++c) {
            out += (c ? ", " : "") + JsonString(table.columns[c].name) + ": " +
                   JsonValue(table.columns[c], table.rows[r][c]);
        }
        out += "}";
    }
    // Without rows the closing bracket follows the opening one directly, giving "[]" and a line
    // end.
    return out + (table.rows.empty() ? "]\n" : "\n]\n");
}

// Characters on the screen, not bytes: each UTF-8 sequence counts once.
size_t DisplayWidth(const std::string& utf8)
{
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
}

std::string FormatAligned(const ResultTable& table)
{
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> header;
    for (const ResultColumn& column : table.columns) header.push_back(column.name);
    // The header is measured and padded like a row, so a long column name widens its column too.
    lines.push_back(header);
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        for (const CString& cell : row) cells.push_back(Latin1ToUtf8(cell).str());
        lines.push_back(cells);
    }
    std::vector<size_t> widths(table.columns.size(), 0);
    for (const auto& cells : lines) {
        for (size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
    }
    std::string out;
    for (const auto& cells : lines) {
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c) {
            // The width is the maximum over all lines, so this unsigned subtraction cannot wrap
            // below zero.
            const std::string padding(widths[c] - DisplayWidth(cells[c]), ' ');
            if (c) line += "  ";
            line += table.columns[c].numeric ? padding + cells[c] : cells[c] + padding;
        }
        // On a line of blanks only, find_last_not_of gives npos; npos + 1 is 0, and the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::string FormatResult(const ResultTable& table, OutputFormat format)
{
    switch (format) {
        case OutputFormat::Csv:
            return FormatCsv(table);
        case OutputFormat::Json:
            return FormatJson(table);
        case OutputFormat::Table:
            break;
    }
    return FormatAligned(table);
}

std::string JsonString(const std::string& utf8)
{
    std::string out = "\"";
    for (char ch : utf8) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}
