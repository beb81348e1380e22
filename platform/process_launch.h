// The one place where programs are started (used by ShellExecute and the data-source
// registration; callers elsewhere use those).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell_execute.h"

// Results: above 32 started; Windows' numbers for why a program did not start.
namespace launch_result {
constexpr intptr_t kStarted = 42;
constexpr intptr_t kFileNotFound = 2;
constexpr intptr_t kPathNotFound = 3;
constexpr intptr_t kAccessDenied = 5;
// The program that starts a file of its kind (wine for .exe) was not found.
constexpr intptr_t kStarterNotFound = 27;
constexpr intptr_t kOtherFailure = 31;
}  // namespace launch_result

// Starts argv[0] (looked up on the PATH when it has no `/`) with argv as its argument
// vector, in `directory` (Linux path; empty: the current one), with standard output and
// error written to `outputPath` (replaced) when it is not empty, standard input from /dev/null.
// Result and `process` as ShellExecute.
intptr_t LaunchProgram(const std::vector<std::string>& argv, const std::string& directory,
                       const std::string& outputPath, LaunchedProcess* process);
