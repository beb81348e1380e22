#include "import/finished_logs.h"

#include <algorithm>

#include "platform/file_find.h"
#include "platform/process_probe.h"

FinishedLogs::FinishedLogs(const CString& gameDir, const CString& pattern,
                           std::chrono::system_clock::time_point now)
    : m_gameDir(gameDir), m_now(now)
{
    // The newest log is the one written last, not the one with the highest name: the game
    // takes the first free number of the day, which an import may have freed.
    CFileFind find;
    for (BOOL more = find.FindFile(pattern); more;) {
        more = find.FindNextFile();
        if (find.IsDots() || find.IsDirectory()) continue;
        const std::int64_t written = find.GetLastWriteNanoseconds();
        m_written[find.GetFileName()] = written;
        m_newestWritten = std::max(m_newestWritten, written);
    }
}

bool FinishedLogs::IsFinished(const CString& name)
{
    const auto log = m_written.find(name);
    // A log that came after the look is the newest of all.
    if (log != m_written.end() && log->second < m_newestWritten) return true;
    if (m_newestFinished < 0) {
        const auto quietSince = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(m_newestWritten)));
        // Only a quiet log costs the look at the running programs.
        m_newestFinished = m_now - quietSince >= kQuietLogTime && !ProgramRunsFrom(m_gameDir);
    }
    return log != m_written.end() && m_newestFinished != 0;
}
