#include "platform/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>

#include "platform/file_find.h"
#include "platform/windows_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// A write often comes as several events (a file written in pieces, several files one after
// the other); they are taken as one change once the folder has been quiet this long...
constexpr int kSettleMilliseconds = 100;
// ...or once this long has passed since the first of them: a game that writes more often
// than the settling time would otherwise never be taken as changed.
constexpr std::chrono::milliseconds kLongestSettle{1000};
// While the watched folder is gone, it is looked for this often.
constexpr int kGoneFolderLookMilliseconds = 1000;
constexpr uint32_t kChangeEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
// The folder itself removed or moved away (IN_IGNORED follows, and comes alone when the
// folder's file system is unmounted): the watch is over.
constexpr uint32_t kFolderGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// The stop pipe: once a byte is in it, every wait returns at once.
int g_stopPipe[2] = {-1, -1};

void MakeStopPipe()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) g_stopPipe[0] = g_stopPipe[1] = -1;
    });
}

}  // namespace

void StopFolderWatches()
{
    const int saved = errno;
    if (g_stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(g_stopPipe[1], &byte, 1);
    }
    errno = saved;
}

CFolderWatch::CFolderWatch()
{
    MakeStopPipe();
}

CFolderWatch::~CFolderWatch()
{
    EndWatch();
}

bool CFolderWatch::Watch(const CString& folder, const CString& names)
{
    if (m_fd >= 0) return false;
    m_folder = ResolvePath(folder);
    m_names = names;
    m_gone = false;
    return AddWatch();
}

bool CFolderWatch::AddWatch()
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) return false;
    if (inotify_add_watch(m_fd, m_folder.c_str(),
                          kChangeEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        EndWatch();
        return false;
    }
    return true;
}

void CFolderWatch::EndWatch()
{
    m_notifier.reset();
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

CFolderWatch::Events CFolderWatch::TakeEvents()
{
    alignas(inotify_event) char buffer[8192];
    Events events;
    for (;;) {
        const ssize_t count = read(m_fd, buffer, sizeof buffer);
        if (count <= 0) return events;
        for (ssize_t at = 0; at < count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & kChangeEvents) && event->len > 0 &&
                NameMatchesPattern(m_names, CString(event->name)))
                events.changed = true;
            if (event->mask & kFolderGoneEvents) events.folderGone = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

namespace {

// Waits for `fd` (when not negative) or a stop; the poll's answer, with EINTR taken as a
// wait that ended without anything.
int PollWithStop(int fd, int timeoutMilliseconds, bool& stopped)
{
    pollfd waits[] = {{g_stopPipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = poll(waits, fd >= 0 ? 2 : 1, timeoutMilliseconds);
    if (ready < 0 && errno == EINTR) return 0;
    stopped = ready < 0 || (g_stopPipe[0] >= 0 && waits[0].revents);
    return ready;
}

// Milliseconds from now until `end`, at least 0.
int MillisecondsUntil(Clock::time_point end)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

}  // namespace

CFolderWatch::Wait CFolderWatch::WaitForChange(int timeoutMilliseconds)
{
    if (m_fd < 0 && !m_gone) return Wait::Stopped;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    const auto left = [&] { return timeoutMilliseconds < 0 ? -1 : MillisecondsUntil(end); };
    if (m_gone) return WaitForFolder(left);
    bool changed = false;
    Clock::time_point settled;  // the latest moment a change may wait to settle
    for (;;) {
        // After a change the wait ends when its burst has settled, or at its bound.
        const int wait =
            changed ? std::min(kSettleMilliseconds, MillisecondsUntil(settled)) : left();
        bool stopped = false;
        const int ready = PollWithStop(m_fd, wait, stopped);
        if (stopped) return Wait::Stopped;
        if (ready == 0) {
            // Quiet for the settling time, or at the bound.
            if (changed) return Wait::Changed;
            if (timeoutMilliseconds >= 0 && left() == 0) return Wait::TimedOut;
            continue;  // interrupted by a signal
        }
        const Events events = TakeEvents();
        if (events.folderGone) {
            EndWatch();
            m_gone = true;
            return Wait::FolderGone;
        }
        if (events.changed && !changed) {
            changed = true;
            settled = Clock::now() + kLongestSettle;
        }
        if (changed && Clock::now() >= settled) return Wait::Changed;
    }
}

// The folder is looked for until it is back (a change: logs may have been written to it
// before the watch began again), until the time is up or until a stop.
CFolderWatch::Wait CFolderWatch::WaitForFolder(const std::function<int()>& left)
{
    for (;;) {
        if (AddWatch()) {
            m_gone = false;
            return Wait::Changed;
        }
        const int remaining = left();
        if (remaining == 0) return Wait::TimedOut;
        bool stopped = false;
        PollWithStop(-1,
                     remaining < 0 ? kGoneFolderLookMilliseconds
                                   : std::min(remaining, kGoneFolderLookMilliseconds),
                     stopped);
        if (stopped) return Wait::Stopped;
    }
}

void CFolderWatch::OnChange(std::function<void()> changed)
{
    if (m_fd < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                     [this, changed = std::move(changed)] {
                         if (TakeEvents().changed) changed();
                     });
}
