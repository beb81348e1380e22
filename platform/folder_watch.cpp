#include "platform/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/file_find.h"
#include "platform/windows_path.h"

namespace {

// A write often comes as several events (a file written in pieces, several files one after
// the other); they are taken as one change once the folder has been quiet this long.
constexpr int kSettleMilliseconds = 100;
constexpr uint32_t kChangeEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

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
    m_notifier.reset();
    if (m_fd >= 0) close(m_fd);
}

bool CFolderWatch::Watch(const CString& folder, const CString& names)
{
    if (m_fd >= 0) return false;
    m_names = names;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) return false;
    if (inotify_add_watch(m_fd, ResolvePath(folder).c_str(), kChangeEvents | IN_ONLYDIR) < 0) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool CFolderWatch::TakeEvents()
{
    alignas(inotify_event) char buffer[8192];
    bool changed = false;
    for (;;) {
        const ssize_t count = read(m_fd, buffer, sizeof buffer);
        if (count <= 0) return changed;
        for (ssize_t at = 0; at < count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & kChangeEvents) && event->len > 0 &&
                NameMatchesPattern(m_names, CString(event->name)))
                changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

CFolderWatch::Wait CFolderWatch::WaitForChange(int timeoutMilliseconds)
{
    if (m_fd < 0) return Wait::Stopped;
    bool changed = false;
    for (;;) {
        pollfd waits[] = {{m_fd, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
        // After a change the wait ends when its burst has settled.
        const int ready = poll(waits, g_stopPipe[0] >= 0 ? 2 : 1,
                               changed ? kSettleMilliseconds : timeoutMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || waits[1].revents) return Wait::Stopped;
        if (ready == 0) return changed ? Wait::Changed : Wait::TimedOut;
        if (TakeEvents()) changed = true;
    }
}

void CFolderWatch::OnChange(std::function<void()> changed)
{
    if (m_fd < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                     [this, changed = std::move(changed)] {
                         if (TakeEvents()) changed();
                     });
}
