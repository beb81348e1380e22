/*
 * Keeps the answers that tests queue up and the log of what was shown, in one Seams object shared
 * by all threads. The SetNext functions append an answer and the matching Take function removes
 * the oldest; the Record functions append to a log that a test later takes whole, which empties
 * it. One mutex guards the lists, but no driver or dialog runs under it, so a driver may queue
 * further answers.
 */
#include "platform/window/test_seams.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <deque>
#include <mutex>

#include "platform/window/dialog.h"
#include "platform/window/seam_state.h"

namespace {

struct Seams {
    std::mutex mutex;
    std::deque<int> messageBoxAnswers;
    std::vector<ShownMessageBox> shownMessageBoxes;
    std::deque<std::function<void(CDialog&)>> dialogDrivers;
    // An empty element is a queued cancel. PopFront wraps it in another optional, so it stays
    // distinct from an empty queue.
    std::deque<std::optional<CString>> folderAnswers;
    // Each entry belongs to the one at the same index in folderStarts; taking one list without the
    // other breaks that match.
    std::vector<CString> folderTitles;
    std::vector<CString> folderStarts;
    std::deque<UINT> menuAnswers;
    std::vector<std::vector<CString>> shownMenus;
    std::deque<std::optional<CString>> saveFileAnswers;
    std::vector<ShownSaveFileDialog> shownSaveFileDialogs;
};

Seams& State()
{
    static Seams seams;
    return seams;
}

// Takes the lock itself, and std::mutex is not recursive, so a caller must not already hold it. An
// empty queue gives nothing at once instead of waiting.
template <class T>
std::optional<T> PopFront(std::deque<T>& queue)
{
    std::lock_guard lock(State().mutex);
    if (queue.empty()) return std::nullopt;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

template <class T>
std::vector<T> TakeAll(std::vector<T>& list)
{
    std::lock_guard lock(State().mutex);
    // An entry recorded meanwhile lands in this result or the next, never in both.
    return std::exchange(list, {});
}

constexpr int kSafetyLimitMs = 60000;

}  // namespace

void SetNextMessageBoxAnswer(int answer)
{
    std::lock_guard lock(State().mutex);
    State().messageBoxAnswers.push_back(answer);
}

std::vector<ShownMessageBox> TakeShownMessageBoxes()
{
    return TakeAll(State().shownMessageBoxes);
}

void SetNextDialogDriver(std::function<void(CDialog&)> driver)
{
    std::lock_guard lock(State().mutex);
    State().dialogDrivers.push_back(std::move(driver));
}

INT_PTR DriveModal(CDialog& dialog, std::function<void(CDialog&)> driver)
{
    // Drivers leave the queue oldest first, so one still queued from earlier would be taken before
    // this one.
    SetNextDialogDriver([driver = std::move(driver)](CDialog& shown) {
        driver(shown);
        // Skipped when the driver has already closed the dialog, so the result it chose stands.
        if (shown.GetWidget() && shown.GetWidget()->isVisible()) shown.EndDialog(IDCANCEL);
    });
    return dialog.DoModal();
}

void SetNextFolder(std::optional<CString> folder)
{
    std::lock_guard lock(State().mutex);
    State().folderAnswers.push_back(std::move(folder));
}

std::vector<CString> TakeFolderBrowserTitles()
{
    return TakeAll(State().folderTitles);
}

void SetNextMenuChoice(UINT id)
{
    std::lock_guard lock(State().mutex);
    State().menuAnswers.push_back(id);
}

std::vector<std::vector<CString>> TakeShownMenus()
{
    return TakeAll(State().shownMenus);
}

void SetNextSaveFile(std::optional<CString> path)
{
    std::lock_guard lock(State().mutex);
    State().saveFileAnswers.push_back(std::move(path));
}

std::vector<ShownSaveFileDialog> TakeSaveFileDialogs()
{
    return TakeAll(State().shownSaveFileDialogs);
}

std::vector<CString> TakeFolderBrowserStartFolders()
{
    return TakeAll(State().folderStarts);
}

bool ProcessEventsUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer limit(kSafetyLimitMs);
    while (!condition()) {
        // The limit is checked only between rounds of events, so a handler that never returns is
        // not cut short.
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::yieldCurrentThread();
    }
    return true;
}

std::optional<int> TakeMessageBoxAnswer()
{
    return PopFront(State().messageBoxAnswers);
}

void RecordMessageBox(const ShownMessageBox& shown)
{
    std::lock_guard lock(State().mutex);
    State().shownMessageBoxes.push_back(shown);
}

std::function<void(CDialog&)> TakeDialogDriver()
{
    // With nothing queued this is an empty function, which the caller must test before calling.
    return PopFront(State().dialogDrivers).value_or(nullptr);
}

std::optional<std::optional<CString>> TakeFolderAnswer()
{
    return PopFront(State().folderAnswers);
}

void RecordFolderBrowser(const CString& title, const CString& startFolder)
{
    std::lock_guard lock(State().mutex);
    State().folderTitles.push_back(title);
    State().folderStarts.push_back(startFolder);
}

std::optional<UINT> TakeMenuAnswer()
{
    return PopFront(State().menuAnswers);
}

void RecordMenu(const std::vector<CString>& commands)
{
    std::lock_guard lock(State().mutex);
    State().shownMenus.push_back(commands);
}

std::optional<std::optional<CString>> TakeSaveFileAnswer()
{
    return PopFront(State().saveFileAnswers);
}

void RecordSaveFileDialog(const ShownSaveFileDialog& shown)
{
    std::lock_guard lock(State().mutex);
    State().shownSaveFileDialogs.push_back(shown);
}

void FailIfNobodyCanAnswer(const char* what)
{
    // The queues are not looked at here, so this belongs after a Take function has come back
    // empty.
    if (QGuiApplication::platformName() == "offscreen") {
        qFatal("%s was shown with no answer queued for it; nobody can answer it here", what);
    }
}
