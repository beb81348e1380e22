// Starting programs without a shell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_string.h"

// A started program, for callers that want to wait for its end. The program runs on
// whether or not this object lives; it is reaped in the background either way.
class LaunchedProcess {
public:
    // True when the program has ended within timeoutMs (0: just look).
    bool WaitForExit(int timeoutMs);
    // The exit status once ended (128 + signal number after a signal), else -1.
    int ExitCode() const;

    struct State;  // shared with the thread that reaps the program

private:
    friend intptr_t LaunchProgram(const std::vector<std::string>&, const std::string&,
                                  const std::string&, LaunchedProcess*);
    std::shared_ptr<State> m_state;
};

// Starts `file` with `arguments` (each handed over exactly, no shell involved) in
// `directory` (empty: the current one), detached: no zombie is left behind. A file
// without a separator is looked up on the PATH. A file ending in .exe (any letter case)
// is started as `wine <resolved path> arguments...` with wine from the PATH. Paths may
// be Windows-style. Returns a value above 32 when the program started, otherwise 32 or
// less (2: program not found, 3: folder not found, 5: not allowed to run, 27: wine
// not found for a .exe, 31: other failure).
intptr_t ShellExecute(const CString& file, const std::vector<CString>& arguments,
                      const CString& directory, LaunchedProcess* process = nullptr);
