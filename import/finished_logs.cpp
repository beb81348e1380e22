#include "import/finished_logs.h"

#include <cctype>

#include "import/kill_log_parser.h"
#include "platform/file_find.h"
#include "platform/file_operations.h"
#include "platform/process_probe.h"
#include "platform/text_file.h"

namespace {

bool DigitsAt(const std::string& text, size_t at, size_t count)
{
    if (text.size() < at + count) return false;
    for (size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// "YY-MM-DD HH:MM:SS" at the start of the line (the date separator is the game's date
// format's, '-' or '/'), as "YYMMDDhhmmss".
std::string StartedMoment(const std::string& line)
{
    const bool date = DigitsAt(line, 0, 2) && DigitsAt(line, 3, 2) && DigitsAt(line, 6, 2) &&
                      line[2] == line[5] && (line[2] == '-' || line[2] == '/');
    const bool time = line.size() >= 17 && line[8] == ' ' && DigitsAt(line, 9, 2) &&
                      line[11] == ':' && DigitsAt(line, 12, 2) && line[14] == ':' &&
                      DigitsAt(line, 15, 2);
    if (!date || !time) return {};
    return line.substr(0, 2) + line.substr(3, 2) + line.substr(6, 2) + line.substr(9, 2) +
           line.substr(12, 2) + line.substr(15, 2);
}

// The first line of a log; empty when it cannot be read.
CString FirstLine(const CString& path)
{
    CStdioFile file;
    CString line;
    if (file.Open(path)) ReadLogLine(file, line);
    return line;
}

}  // namespace

GameLogPlace PlaceOfGameLog(const CString& name, const CString& firstLine)
{
    GameLogPlace place;
    place.started = StartedMoment(firstLine.str());
    // "...-YY-MM-DD-NN.ext"
    const std::string text = name.str();
    const size_t dot = text.rfind('.');
    const size_t end = dot == std::string::npos ? text.size() : dot;
    if (end >= 12 && text[end - 3] == '-' && text[end - 6] == '-' && text[end - 9] == '-' &&
        text[end - 12] == '-' && DigitsAt(text, end - 11, 2) && DigitsAt(text, end - 8, 2) &&
        DigitsAt(text, end - 5, 2) && DigitsAt(text, end - 2, 2)) {
        place.nameDay =
            text.substr(end - 11, 2) + text.substr(end - 8, 2) + text.substr(end - 5, 2);
        place.nameNumber = std::stoi(text.substr(end - 2, 2));
    }
    return place;
}

bool StartedAfter(const GameLogPlace& later, const GameLogPlace& earlier)
{
    if (later.started.empty() || earlier.started.empty()) return false;
    // Within one second the numbers tell nothing: the game takes the first free number of
    // the day, and an import may have freed a lower one.
    if (later.started <= earlier.started) return false;
    // The names were given by the game too: a log that its name puts first is not the later
    // one, whatever its first line says.
    if (later.nameNumber >= 0 && earlier.nameNumber >= 0) {
        if (later.nameDay < earlier.nameDay) return false;
        if (later.nameDay == earlier.nameDay && later.nameNumber < earlier.nameNumber) return false;
    }
    return true;
}

bool IsDesktopGameFolder(const CString& gameDir)
{
    return FileExists(gameDir + "Soldat.exe");
}

FinishedLogs::FinishedLogs(const CString& gameDir, const CString& pattern)
    : m_gameDir(gameDir), m_desktop(IsDesktopGameFolder(gameDir))
{
    CFileFind find;
    for (BOOL more = find.FindFile(pattern); more;) {
        more = find.FindNextFile();
        if (find.IsDots() || find.IsDirectory()) continue;
        m_logs[find.GetFileName()] =
            PlaceOfGameLog(find.GetFileName(), FirstLine(find.GetFilePath()));
    }
}

bool FinishedLogs::IsFinished(const CString& name)
{
    const auto log = m_logs.find(name);
    if (log == m_logs.end()) return false;
    if (m_desktop && !GameRuns()) return true;
    for (const auto& [otherName, other] : m_logs) {
        if (otherName != name && StartedAfter(other, log->second)) return true;
    }
    return false;
}

bool FinishedLogs::GameRuns()
{
    if (!m_gameRuns) m_gameRuns = ProgramRunsFrom(m_gameDir);
    return *m_gameRuns;
}
