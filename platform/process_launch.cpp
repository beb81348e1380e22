/*
 * Starts programs with posix_spawnp and lets the caller wait for their end. LaunchProgram prepares
 * the child's directory, files and signals through SpawnSetup, spawns it, then hands its pid to a
 * detached thread running Reap. That thread and the caller's LaunchedProcess share one State,
 * guarded by its mutex: Reap stores the exit code there and wakes WaitForExit. A failed start
 * leaves the caller's LaunchedProcess as it was.
 */
#include "platform/process_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

extern char** environ;

// Owned jointly through shared_ptr, so the handle may go away while the program runs, or the
// thread may finish first.
struct LaunchedProcess::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool hasEnded = false;
    int exitCode = -1;
};

namespace {

using namespace launch_result;

intptr_t FailureFor(int error)
{
    switch (error) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EACCES:
        case EPERM:
            return kAccessDenied;
        default:
            return kOtherFailure;
    }
}

int ExitCodeOf(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program ended by SIGKILL (9) gives 137, as shells report it.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Waits for the program in the background, so it never lingers as a zombie, and tells
// anyone waiting on `state`.
void Reap(pid_t pid, std::shared_ptr<LaunchedProcess::State> state)
{
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    // hasEnded changes under the lock WaitForExit tests it with; otherwise the wake-up could fall
    // between its test and its sleep and be lost.
    std::lock_guard lock(state->mutex);
    state->hasEnded = true;
    state->exitCode = result == pid ? ExitCodeOf(status) : -1;
    state->ended.notify_all();
}

// File actions and attributes of a started program: its own session (so it outlives a
// closed terminal), default signal handling, no input, output where asked.
class SpawnSetup {
public:
    SpawnSetup(const std::string& directory, const std::string& outputPath)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        // File actions run in the child in the order added: with the directory first, a relative
        // outputPath is taken from there.
        if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&m_actions, directory.c_str());
        posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0);
        if (!outputPath.empty()) {
            posix_spawn_file_actions_addopen(&m_actions, 1, outputPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Standard error shares the opened file and its write position, so the two streams do
            // not overwrite each other.
            posix_spawn_file_actions_adddup2(&m_actions, 1, 2);
        }
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // Blocked and ignored signals would otherwise pass through exec to the program; both sets
        // take effect only with their flags below.
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(
            &m_attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

}  // namespace

intptr_t LaunchProgram(const std::vector<std::string>& argv, const std::string& directory,
                       const std::string& outputPath, LaunchedProcess* process)
{
    if (argv.empty() || argv[0].empty()) return kFileNotFound;
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    const SpawnSetup setup(directory, outputPath);
    pid_t pid = 0;
    // posix_spawnp searches the PATH only for a name without a slash.
    const int error = posix_spawnp(&pid, arguments[0], setup.actions(), setup.attributes(),
                                   arguments.data(), environ);
    if (error != 0) return FailureFor(error);

    auto state = std::make_shared<LaunchedProcess::State>();
    try {
        std::thread(Reap, pid, state).detach();
    } catch (const std::system_error&) {
        // NOTE: without a thread the program still runs; only its exit goes unobserved.
    }
    if (process) process->m_state = std::move(state);
    return kStarted;
}

bool LaunchedProcess::WaitForExit(int timeoutMs)
{
    if (!m_state) return false;
    std::unique_lock lock(m_state->mutex);
    // A program that has already ended gives true at once; false means the time ran out.
    return m_state->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return m_state->hasEnded; });
}

// -1 when nothing was launched, while the program still runs, or when its status could not be had.
int LaunchedProcess::ExitCode() const
{
    if (!m_state) return -1;
    std::lock_guard lock(m_state->mutex);
    return m_state->exitCode;
}
