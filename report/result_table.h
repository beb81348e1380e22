// What a command prints: named columns and rows of texts, written as an aligned
// table for a terminal, as CSV (RFC 4180, with a header row) or as JSON (an array of
// objects, numbers as numbers).
#pragma once

#include <string>
#include <vector>

#include "platform/text_string.h"

enum class OutputFormat { Table, Csv, Json };

struct ResultColumn {
    std::string name;
    bool numeric = false;  // right-aligned; a JSON number, or null when empty
};

struct ResultTable {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<CString>> rows;  // Latin-1 texts, one per column
};

std::string FormatResult(const ResultTable& table, OutputFormat format);

// A JSON string of a UTF-8 text, quotes included.
std::string JsonString(const std::string& utf8);
