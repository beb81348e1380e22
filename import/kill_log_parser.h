// The game's kill log: a header line with the session's start, then records of four lines
// (a separator "--- yy-mm-dd hh:mm:ss", killer, victim, weapon). The parser cleans and
// joins the nicknames, decides which records are stored and hands each one to a store
// step before it reads on.
#pragma once

#include <functional>

#include "platform/text_file.h"
#include "platform/text_string.h"

// One record as it is stored: date and time as number texts (yyyymmdd, hhmmss) joined
// from the separator line, names already cleaned and joined.
struct KillRecord {
    CString strDate;
    CString strTime;
    CString strKiller;
    CString strVictim;
    CString strWeapon;
};

// What one file yields besides its records.
struct KillLogSession {
    CString strHeader;    // line 1 as read, empty when the file has none
    CString strFromDate;  // number texts taken from the header
    CString strFromTime;
    CString strToDate;  // number texts of the last separator line read
    CString strToTime;
    int nStored = 0;  // records the store step accepted
};

using KillStoreStep = std::function<bool(const KillRecord&)>;

// The next line without its line break and without NUL bytes, cut to its first 4096
// bytes; false (and `line` empty) at the end of the file or when the read fails.
bool ReadLogLine(CStdioFile& file, CString& line);

// Exactly 21 characters starting with "--- ".
bool IsSeparatorLine(const CString& line);

// Reads the whole file from its current position. `joinMultiple` non-zero makes every
// nickname that begins with `defaultNick` (case-sensitive) that nickname. Returns false
// as soon as the store step fails; the file is not read further then. `session` is
// filled in either case.
bool ParseKillLog(CStdioFile& file, const CString& defaultNick, int joinMultiple,
                  const KillStoreStep& store, KillLogSession& session);
