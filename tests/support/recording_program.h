// A stand-in for a program the code under test starts by name: an executable named `name`
// in a temporary folder that is first on the PATH for the object's lifetime. When run it
// records the folder it runs in and its arguments, one a line; the record appears whole,
// and only once the stand-in has finished writing it.
#pragma once

#include <string>

#include "support/temp_dir.h"

class RecordingProgram {
public:
    explicit RecordingProgram(const std::string& name);
    ~RecordingProgram();
    RecordingProgram(const RecordingProgram&) = delete;
    RecordingProgram& operator=(const RecordingProgram&) = delete;

    // Removes the stand-in and leaves only its empty folder on the PATH, so that no
    // program of that name can be found at all.
    void MakeMissing();

    bool hasRun() const;
    // The working directory and then each argument, every one followed by a line break;
    // empty before the stand-in has run.
    std::string record() const;
    // The record without its working directory.
    std::string arguments() const;

private:
    TempDir m_folder;
    std::string m_program;
    std::string m_recordPath;
    std::string m_previousPath;
};
