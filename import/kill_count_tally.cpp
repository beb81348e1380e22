/*
 * Collects kills as small arrays of numbers and turns them into rows for each kept count when the
 * batch is closed. Add gives every distinct text a number; closing renumbers texts and days by
 * rank, then for each count sorts the kills by its key, sums runs of equal keys and sends the rows
 * to the database. All steps work on the same kill list, so ranking must come before the first
 * sort, and the tally is emptied afterwards.
 */
#include "import/kill_count_tally.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

namespace {

const KeptCount kKeptCounts[] = {KeptCount::ByCombination,   KeptCount::ByWeapon,
                                 KeptCount::ByWinnerDay,     KeptCount::ByLoserDay,
                                 KeptCount::ByDay,           KeptCount::ByWinnerDayVictim,
                                 KeptCount::ByLoserDayKiller};

}  // namespace

// The key of a kept count, in its order.
std::vector<KillCountTally::Field> KillCountTally::KeyFields(KeptCount count)
{
    // AddToCount uses this list both to sort and to write the key's values, so its order must be
    // that of the columns in the count's rows.
    switch (count) {
        case KeptCount::ByCombination:
            return {kWinner, kLoser, kWeapon};
        case KeptCount::ByWeapon:
            return {kWeapon};
        case KeptCount::ByWinnerDay:
            return {kWinner, kDay, kWeapon};
        case KeptCount::ByLoserDay:
            return {kLoser, kDay, kWeapon};
        case KeptCount::ByDay:
            return {kDay, kWeapon};
        case KeptCount::ByWinnerDayVictim:
            return {kWinner, kDay, kLoser};
        case KeptCount::ByLoserDayKiller:
            break;
    }
    return {kLoser, kDay, kWinner};
}

void KillCountTally::Add(const CString& day, const CString& winner, const CString& loser,
                         const CString& weapon)
{
    // Nicknames and weapons share one numbering, so a suicide shows as equal winner and loser
    // numbers.
    m_kills.push_back(Kill{Number(winner), Number(loser), Number(weapon),
                           static_cast<std::uint32_t>(std::strtoul(day, nullptr, 10))});
}

std::uint32_t KillCountTally::Number(const CString& text)
{
    // The database compares these columns with the letters A-Z as a-z, every other byte as
    // it is: as MakeLower folds them.
    const auto [entry, added] = m_numbers.try_emplace(CString(text).MakeLower().str(),
                                                      static_cast<std::uint32_t>(m_texts.size()));
    if (added) m_texts.push_back(text);
    return entry->second;
}

void KillCountTally::ForgetLatest(size_t kills)
{
    // The minimum keeps the subtraction from wrapping below zero. Texts of forgotten kills keep
    // their numbers, which does no harm: they get a rank that no kill uses.
    m_kills.resize(m_kills.size() - std::min(kills, m_kills.size()));
}

void KillCountTally::Clear()
{
    m_kills.clear();
    m_numbers.clear();
    m_texts.clear();
    m_days.clear();
}

bool KillCountTally::CloseBatch(CKillDb& db)
{
    // The tally is emptied whether or not this succeeded, while the closing statements run only if
    // every count was written.
    const bool counted = AddToCounts(db);
    Clear();
    const CString passCounted = ImportBatchCountedStatement(db.Dialect());
    return counted && (passCounted.IsEmpty() || db.Execute(passCounted)) &&
           db.Execute(CloseImportBatchStatement());
}

bool KillCountTally::AddToCounts(CKillDb& db)
{
    NumberInKeyOrder();
    bool added = true;
    for (KeptCount count : kKeptCounts) {
        if (added) added = AddToCount(db, count);
    }
    return added;
}

void KillCountTally::NumberInKeyOrder()
{
    // The pointers refer to the map's own keys. They stay valid because nothing is inserted below;
    // only the mapped numbers change.
    std::vector<std::pair<const std::string*, std::uint32_t>> texts;
    texts.reserve(m_numbers.size());
    for (const auto& [folded, number] : m_numbers) texts.emplace_back(&folded, number);
    std::sort(texts.begin(), texts.end(),
              [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::vector<std::uint32_t> renumbered(texts.size());
    std::vector<CString> spellings(texts.size());
    for (std::uint32_t rank = 0; rank < texts.size(); ++rank) {
        // Maps old number to rank: with "Bob" as 0 and "Al" as 1, Al gets rank 0 and Bob rank 1,
        // so renumbered holds 1, 0.
        renumbered[texts[rank].second] = rank;
        spellings[rank] = std::move(m_texts[texts[rank].second]);
    }
    m_texts.swap(spellings);
    for (auto& [folded, number] : m_numbers) number = renumbered[number];

    // Until here a kill holds its day as a date, afterwards as an index into m_days. A second run
    // on the same kills would take those indexes for dates.
    m_days.clear();
    for (const Kill& kill : m_kills) m_days.push_back(kill[kDay]);
    std::sort(m_days.begin(), m_days.end());
    m_days.erase(std::unique(m_days.begin(), m_days.end()), m_days.end());
    for (Kill& kill : m_kills) {
        for (Field field : {kWinner, kLoser, kWeapon}) kill[field] = renumbered[kill[field]];
        // Every kill's day is in the list, so the search finds it exactly: of 20240103 and
        // 20240105, the later one becomes 1.
        kill[kDay] = static_cast<std::uint32_t>(
            std::lower_bound(m_days.begin(), m_days.end(), kill[kDay]) - m_days.begin());
    }
}

// Each field holds numbers from 0 up to the count of its texts or days, so a counting sort
// by each field in turn, the last first, each keeping the order of the one before, orders
// the kills in a few passes over them, where comparing them would cost many.
void KillCountTally::SortBy(const std::vector<Field>& fields)
{
    std::vector<Kill> sorted(m_kills.size());
    std::vector<size_t> starts;
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        // One slot more than there are values: counting each value one place up makes the running
        // sum give the first position of each value. For the values 1, 0, 1 the counts 0, 1, 2
        // become 0, 1, 3, so the 0 goes to position 0 and the two 1s to positions 1 and 2, in
        // their old order.
        starts.assign((*field == kDay ? m_days.size() : m_texts.size()) + 1, 0);
        for (const Kill& kill : m_kills) ++starts[kill[*field] + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const Kill& kill : m_kills) sorted[starts[kill[*field]]++] = kill;
        m_kills.swap(sorted);
    }
}

bool KillCountTally::AddToCount(CKillDb& db, KeptCount count)
{
    const std::vector<Field> fields = KeyFields(count);
    SortBy(fields);
    const auto sameKey = [&fields](const Kill& a, const Kill& b) {
        return std::all_of(fields.begin(), fields.end(),
                           [&](Field field) { return a[field] == b[field]; });
    };

    CountRows rows(db.Dialect(), count);
    const bool suicidesApart = rows.KeepsSuicidesApart();
    // Sorting has put equal keys side by side, so each turn takes one run of them and makes one
    // row of it. Without kills no statement is sent, and the result is true.
    for (auto first = m_kills.begin(); first != m_kills.end();) {
        const Kill& key = *first;
        long long kills = 0, suicides = 0;
        auto next = first;
        for (; next != m_kills.end() && sameKey(key, *next); ++next) {
            // Where the count has no column of its own for suicides, they are counted as kills.
            if (suicidesApart && (*next)[kWinner] == (*next)[kLoser])
                ++suicides;
            else
                ++kills;
        }
        // Ranks are turned back into dates and first spellings. A row takes its key first, then
        // the kills, then the suicides if they are kept apart.
        for (Field field : fields) {
            if (field == kDay)
                rows.AddNumber(m_days[key[kDay]]);
            else
                rows.AddText(m_texts[key[field]]);
        }
        rows.AddNumber(kills);
        if (suicidesApart) rows.AddNumber(suicides);
        rows.EndRow();
        first = next;
        // Rows go out in portions, and the last run sends whatever is left.
        if (rows.Full() || first == m_kills.end()) {
            if (!db.Execute(rows.Statements())) return false;
            rows.Clear();
        }
    }
    return true;
}
