// One running program per program folder: the first start with a folder takes
// its name on the machine, a later start with the same folder asks that one to
// come to the front instead of opening a second window over it.
//
// The name is an abstract local socket (Linux): it leaves no file behind and
// ends with the process that holds it, so a crash never blocks the next start.
// Only processes of the same user are listened to.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

class SingleInstance {
public:
    // `programFolder` as a Linux path; the same folder written another way
    // (a trailing separator, a link) is the same folder.
    explicit SingleInstance(const std::string& programFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process has the folder. Where the name cannot be taken
    // at all, every start counts as the first.
    bool IsFirst() const { return m_first; }
    // From a later start: asks the first to come to the front; false when it
    // could not be reached.
    bool AskFirstToShow() const;
    // For the first: `show` runs on this thread whenever a later start asks.
    void OnShowRequest(std::function<void()> show) { m_show = std::move(show); }

private:
    void AnswerRequest();

    std::string m_name;
    int m_listener = -1;
    bool m_first = true;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_show;
};
