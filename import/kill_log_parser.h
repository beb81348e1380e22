// The game's kill log: a header line with the session's start, then records of four lines
// (a separator "--- yy-mm-dd hh:mm:ss", killer, victim, weapon). The parser cleans and
// joins the nicknames, decides which records are stored and hands each one to a store
// step before it reads on.
#pragma once

#include <cstdint>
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

// A reading of a log in pieces, as the game appends to it. It begins at the start of the
// file (header first; a log emptied while the game wrote it begins with a record instead,
// whose moment then starts the session) or where an earlier reading stopped. While the log may still grow, a
// record that the file does not hold whole yet is not read: the reading stops before it and
// the next one goes on from there (the file is then expected to end after a complete line,
// see CStdioFile::LimitTo). A finished log ends as a whole file does: a record cut off by
// its end is lost.
struct KillLogReadOn {
    bool fromStart = true;  // in: the header line comes first
    bool finished = true;   // in: nothing more will be appended
    // out: where the next reading of the log would begin
    std::uint64_t resumeAt = 0;
};

// The next line without its line break and without NUL bytes, cut to its first 4096
// bytes; false (and `line` empty) at the end of the file or when the read fails.
bool ReadLogLine(CStdioFile& file, CString& line);

// Exactly 21 characters starting with "--- ".
bool IsSeparatorLine(const CString& line);

// The moment a header line "yy-mm-dd hh:mm:ss ..." names, as the session's number texts
// (yyyymmdd, hhmmss); both empty when the line names none.
struct KillLogStart {
    CString date;
    CString time;
};
KillLogStart KillLogStartOf(const CString& header);

// Reads the whole file from its current position. `joinMultiple` non-zero makes every
// nickname that begins with `defaultNick` (case-sensitive) that nickname. Returns false
// as soon as the store step fails; the file is not read further then. `session` is
// filled in either case.
bool ParseKillLog(CStdioFile& file, const CString& defaultNick, int joinMultiple,
                  const KillStoreStep& store, KillLogSession& session);
// The same for a piece of a log. While the log may grow, the session ends with the last
// record read whole; its start is read only from the start of the file.
bool ParseKillLog(CStdioFile& file, const CString& defaultNick, int joinMultiple,
                  const KillStoreStep& store, KillLogSession& session, KillLogReadOn& readOn);
