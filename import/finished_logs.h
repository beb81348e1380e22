// Which kill logs the game is done with. The game appends only to its newest log, every
// flush period, and never writes an older one again; a log it may still append to must not
// be deleted or set aside, or its next flush fails and those kills are lost.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>

#include "platform/text_string.h"

// A log that no program may still write to has been quiet at least this long: twice the
// game's default flush period, so a server the system does not show us (in a container, on
// another machine sharing the folder) has flushed at least once within it.
constexpr std::chrono::seconds kQuietLogTime{120};

class FinishedLogs {
public:
    // Looks at the kill logs matching `pattern` once. The game folder is where its programs
    // lie (see ProgramRunsFrom).
    FinishedLogs(const CString& gameDir, const CString& pattern,
                 std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // A log is finished when another one was written after it. The newest is finished when
    // no program of the game folder runs and it has been quiet for kQuietLogTime. Logs
    // written within the same moment, as far as the file system tells time apart, all
    // count as the newest.
    bool IsFinished(const CString& name);

private:
    CString m_gameDir;
    std::map<CString, std::int64_t> m_written;  // nanoseconds since 1970 by log name
    std::int64_t m_newestWritten = 0;
    std::chrono::system_clock::time_point m_now;
    int m_newestFinished = -1;  // not asked yet
};
