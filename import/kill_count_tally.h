// The kills an import has stored in its open batch, tallied for the counts the database
// keeps beside them. The import parses every kill anyway; tallied here, the batch's kills
// are added to the counts without the database reading them back or sorting them. Each
// count then gets its rows in the order of its key, so that every page of the counts is
// read and written once per batch, however large the counts have grown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/kill_db.h"
#include "db/kill_statements.h"
#include "platform/text_string.h"

class KillCountTally {
public:
    // A stored kill, with its values as its row holds them (the day all digits, yyyymmdd).
    void Add(const CString& day, const CString& winner, const CString& loser,
             const CString& weapon);
    // Forgets the latest kills, whose rows the database did not store after all.
    void ForgetLatest(size_t kills);
    void Clear();
    // Adds the tallied kills to every kept count and closes the import's batch (opened with
    // OpenImportBatchStatement) without the database counting them again; forgets them.
    // False when the database refused a statement: the counts are then incomplete and the
    // transaction must not be committed.
    bool CloseBatch(CKillDb& db);

private:
    // A kill's values by field: nicknames and weapons by number, one number for the
    // spellings that differ only in the letter case of A-Z, as the database's columns
    // compare them; the day as it is.
    enum Field { kWinner, kLoser, kWeapon, kDay, kFields };
    using Kill = std::array<std::uint32_t, kFields>;
    std::uint32_t Number(const CString& text);
    bool AddToCounts(CKillDb& db);
    // Renumbers the texts in the database's order of them, and the days in theirs, so
    // that ordered numbers are ordered keys, each field's numbers counting from 0.
    void NumberInKeyOrder();
    static std::vector<Field> KeyFields(KeptCount count);
    // Orders the kills by the fields, the first one leading.
    void SortBy(const std::vector<Field>& fields);
    bool AddToCount(CKillDb& db, KeptCount count);

    std::vector<Kill> m_kills;
    std::unordered_map<std::string, std::uint32_t> m_numbers;  // by the text, A-Z folded
    std::vector<CString> m_texts;                              // by number: the first spelling
    std::vector<std::uint32_t> m_days;  // by number, once the kills are numbered in key order
};
