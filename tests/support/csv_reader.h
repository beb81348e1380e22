// A strict reader of RFC 4180 CSV for tests that read back what the program
// wrote: records end in CR LF, a quoted field may hold commas, line breaks and
// doubled quotes. Anything else (a bare quote inside a field, LF alone between
// records, text after a closing quote) makes it fail, so a sloppy writer shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

using CsvRows = std::vector<std::vector<std::string>>;

// The records of `text`, or nothing when it is not well-formed CSV.
std::optional<CsvRows> ReadCsv(const std::string& text);
