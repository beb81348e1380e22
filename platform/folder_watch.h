// Changes to the files of one folder, told by the kernel's file events (inotify): nothing is
// looked at while nothing changes, so a watch costs no processor time when idle.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/text_string.h"

class QSocketNotifier;

class CFolderWatch {
public:
    CFolderWatch();
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Watches for files of the folder whose names match `names` (wildcards as CFileFind
    // takes them) written and closed, or moved in under such a name (a program that appends
    // to a file opens it, writes and closes it). Deletes, and renames to other names, are
    // not changes. False when the folder cannot be watched.
    bool Watch(const CString& folder, const CString& names);
    enum class Wait { Changed, TimedOut, Stopped, FolderGone };
    // Blocks until a file has changed and the burst of events of that write has settled (at
    // most a second after its first event, however busy the folder), until
    // `timeoutMilliseconds` have passed without a change (never, when negative), or until
    // StopFolderWatches is called, before or during the wait.
    // FolderGone: the folder was removed or moved away. The next waits look for a folder of
    // that path again, and say Changed once it is there and watched.
    Wait WaitForChange(int timeoutMilliseconds = -1);
    // The event-driven form for a thread with an event loop: `changed` runs on that thread
    // after each burst of changes, until the watch ends.
    void OnChange(std::function<void()> changed);

private:
    struct Events {
        bool changed = false;
        bool folderGone = false;
    };
    bool AddWatch();
    void EndWatch();
    // Reads the pending events.
    Events TakeEvents();
    Wait WaitForFolder(const std::function<int()>& left);

    int m_fd = -1;
    std::string m_folder;  // as a Linux path
    bool m_gone = false;
    CString m_names;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Ends every wait of this process's folder watches, now and later; safe in a signal handler.
void StopFolderWatches();
