/*
 * Splits the text in one forward pass: characters gather in a field, a comma moves the field into
 * the record, and CR LF moves the record into the rows.
 */
#include "support/csv_reader.h"

std::optional<CsvRows> ReadCsv(const std::string& text)
{
    CsvRows rows;
    std::vector<std::string> record;
    std::string field;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        if (text[i] == '"') {
            // A quoted field runs to the quote that is not doubled.
            ++i;
            for (;;) {
                if (i >= n) return std::nullopt;
                if (text[i] == '"') {
                    // A doubled quote stands for one: "a""b" in the text gives the field a"b.
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"') return std::nullopt;
                field += text[i++];
            }
        }
        if (i < n && text[i] == ',') {
            record.push_back(std::move(field));
            field.clear();
            ++i;
            if (i == n) return std::nullopt;  // a record may not end in a comma and no line end
            continue;
        }
        if (i + 1 < n && text[i] == '\r' && text[i + 1] == '\n') {
            record.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(record));
            record.clear();
            i += 2;
            continue;
        }
        // Reached by a lone CR or LF, or by text after a closing quote.
        if (i < n) return std::nullopt;
    }
    // The last record may lack its CR LF: a,b ends with b still in the field. After a final CR LF
    // both are empty, so no extra row appears.
    if (!field.empty() || !record.empty()) {
        record.push_back(std::move(field));
        rows.push_back(std::move(record));
    }
    return rows;
}
