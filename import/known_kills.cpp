/*
 * Keeps a count of the kills a session already has, so that a log text read again adds only the
 * new ones. Load fills the map from the database rows, and Take subtracts one for each record that
 * matches. Both build their key through KillKey, so a row and a record meet only if that function
 * treats them alike.
 */
#include "import/known_kills.h"

#include <cstdlib>

#include "db/kill_statements.h"

namespace {

// Numbers compared as numbers (a stored time has no leading zeros); names as the database
// compares them, without regard to the letter case of A-Z.
std::string KillKey(const char* date, const char* time, const CString& winner, const CString& loser,
                    const CString& weapon)
{
    // Going through a number drops leading zeros, so a record's "000512" and a stored "512" both
    // become 512.
    std::string key = std::to_string(std::atoll(date)) + '\n' + std::to_string(std::atoll(time));
    for (const CString* text : {&winner, &loser, &weapon}) {
        key += '\n';
        for (char ch : text->str())
            key += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    }
    return key;
}

}  // namespace

bool KnownKills::Load(CKillDb& db, int session)
{
    m_kills.clear();
    const bool answered = db.Execute(SessionKillsStatement(session));
    while (answered && db.Fetch()) {
        const CString date = db.GetColumn(1);
        const CString time = db.GetColumn(2);
        const CString winner = db.GetColumn(3);
        const CString loser = db.GetColumn(4);
        const CString weapon = db.GetColumn(5);
        ++m_kills[KillKey(date, time, winner, loser, weapon)];
    }
    db.CloseCursor();
    return answered;
}

bool KnownKills::Take(const KillRecord& record)
{
    if (m_kills.empty()) return false;
    const auto known = m_kills.find(KillKey(record.strDate, record.strTime, record.strKiller,
                                            record.strVictim, record.strWeapon));
    if (known == m_kills.end()) return false;
    // A kill stored twice matches two records; the third is reported as new.
    if (--known->second == 0) m_kills.erase(known);
    return true;
}
