/*
 * Puts a generated shell script first on the PATH and reads back the file it leaves. The
 * constructor writes the script and changes PATH, and the destructor sets PATH to the text saved
 * at the start.
 */
#include "support/recording_program.h"

#include <cstdlib>
#include <filesystem>

RecordingProgram::RecordingProgram(const std::string& name)
    : m_program(m_folder.file(name)),
      m_recordPath(m_folder.file(name + ".record")),
      m_previousPath(std::getenv("PATH") ? std::getenv("PATH") : "")
{
    // Written aside and moved into place, so a reader never sees half a record.
    const std::string part = m_recordPath + ".part";
    m_folder.write(name,
                   "#!/bin/sh\n"
                   "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                       part + "'\nmv '" + part + "' '" + m_recordPath + "'\n");
    std::filesystem::permissions(m_program, std::filesystem::perms::owner_all);
    setenv("PATH", (m_folder.path() + ":" + m_previousPath).c_str(), 1);
}

RecordingProgram::~RecordingProgram()
{
    setenv("PATH", m_previousPath.c_str(), 1);
}

void RecordingProgram::MakeMissing()
{
    std::filesystem::remove(m_program);
    // Dropping the previous PATH as well keeps an installed program of the same name from being
    // found.
    setenv("PATH", m_folder.path().c_str(), 1);
}

bool RecordingProgram::hasRun() const
{
    // The record gets this name only by the script's final mv, so a script still writing counts as
    // not run.
    return std::filesystem::exists(m_recordPath);
}

std::string RecordingProgram::record() const
{
    return TempDir::read(m_recordPath);
}

std::string RecordingProgram::arguments() const
{
    const std::string all = record();
    // The first line is the working directory: "/tmp/x\na\nb\n" gives "a\nb\n".
    const std::size_t folderEnd = all.find('\n');
    return folderEnd == std::string::npos ? std::string() : all.substr(folderEnd + 1);
}
