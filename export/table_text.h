// A table of texts (a header row and data rows) written out for other programs:
// as CSV for spreadsheets and scripts, and as tab-separated lines for the
// clipboard, where spreadsheets and chat windows take it as it is pasted.
#pragma once

#include <vector>

#include "platform/text_string.h"

struct TextTable {
    std::vector<CString> header;
    std::vector<std::vector<CString>> rows;
};

// Spreadsheets run a cell that begins with = + - or @ as a formula. Nicknames
// come from other players, so for a file that is opened in a spreadsheet such a
// text cell is kept a text by a leading apostrophe; numbers such as -100.0
// stay as they are.
enum class FormulaGuard { Off, On };

// RFC 4180: one record per line, lines ending in CR LF, a field in double quotes
// (each double quote doubled) when it holds a comma, a double quote, CR or LF.
// The bytes of each text are taken as Latin-1 and written as UTF-8.
CString CsvText(const TextTable& table, FormulaGuard guard = FormulaGuard::Off);

// One line per row, cells separated by tabs, lines ending in LF. A tab or line
// break inside a cell becomes a blank, so rows and columns stay where they are.
// The bytes stay as they are.
CString TabSeparatedText(const TextTable& table);

// Latin-1 bytes as UTF-8: each byte is the character of the same number.
CString Latin1ToUtf8(const CString& text);

// A file name that every common file system takes: characters that separate
// folders or are reserved elsewhere (/ \ : * ? " < > |) and control
// characters become '_'.
CString SafeFileNamePart(const CString& text);
