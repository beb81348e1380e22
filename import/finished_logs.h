// Which of the game's logs the game is done with: kill logs, and console logs, which the
// game starts, numbers and appends to in the same way. The game appends only to its newest
// log, at every flush, and never writes an older one again; a log it may still append to
// must not be deleted or set aside, or its next flush fails and those lines are lost.
//
// The game's own order tells which log is the newest: the moment written in a log's first
// line when the game started it, which the day and number in its name must not contradict.
// File times are not that order: a copy, a restore from a backup, `touch` or a change of the
// clock gives any log any time.
//
// No time without writes proves that the game is done with its newest log: the game writes
// nothing at a flush that gathered nothing (a server empty at night), and a server in a
// container or on another machine is not seen from here. So the newest log is finished only
// in the desktop game's folder (the Windows game, run through Wine on this computer, whose
// process is always seen) when no program of that folder runs. Anywhere else it waits for a
// newer log, which costs nothing: it is read on from where the last import stopped.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/text_string.h"

// Where a log stands in the game's order of logs.
struct GameLogPlace {
    // "YYMMDDhhmmss" from the log's first line; empty when that line is not readable as
    // the moment the game started the log.
    std::string started;
    // The day and number of the name's end "YY-MM-DD-NN", as "YYMMDD" and NN; empty and -1
    // for a name without them.
    std::string nameDay;
    int nameNumber = -1;
};

// The place of the log `name` whose first line is `firstLine`.
GameLogPlace PlaceOfGameLog(const CString& name, const CString& firstLine);
// True when the game started `later` after `earlier`, by the moments of their first lines.
// Logs without a readable first line are in no order; neither are logs started within the
// same second (the game takes the first free number of the day, which an import may have
// freed, so their numbers tell nothing), nor a pair whose names' days and numbers
// contradict their first lines (a clock set back, or a number that was freed).
bool StartedAfter(const GameLogPlace& later, const GameLogPlace& earlier);

// The desktop game's folder: the one that holds the Windows game's program, Soldat.exe.
bool IsDesktopGameFolder(const CString& gameDir);

class FinishedLogs {
public:
    // Looks once at the logs matching `pattern` and reads their first lines. The game folder
    // is where its programs lie (see ProgramRunsFrom).
    FinishedLogs(const CString& gameDir, const CString& pattern);

    // May the game no longer append to the log `name`? True when the game started another
    // log after it, or, in the desktop game's folder, when the game does not run. A log that
    // came after the look is taken as the newest.
    bool IsFinished(const CString& name);

private:
    bool GameRuns();

    CString m_gameDir;
    bool m_desktop = false;
    std::map<CString, GameLogPlace> m_logs;  // by name
    std::optional<bool> m_gameRuns;          // asked once, when first needed
};
