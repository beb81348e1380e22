// Progress of a long command on standard error, one line redrawn in place, only when
// standard error is a terminal: never in a pipe, a file or a cron mail.
#pragma once

#include <chrono>

#include "platform/text_string.h"

class TerminalProgress {
public:
    TerminalProgress();
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void SetCaption(const CString& caption);
    void SetRange(int low, int high);
    void SetPos(int position);
    void StepIt();
    // Adds to the running count shown after the steps ("12 kills").
    void AddCount(long long count, const char* unit);

    // Erases the line, so that a message or the result starts on a clean one.
    void Clear();

private:
    void Draw(bool force);

    const bool m_bEnabled;
    const std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
    bool m_bShown = false;
    CString m_caption;
    int m_nLow = 0;
    int m_nHigh = 0;
    int m_nPos = 0;
    long long m_nCount = 0;
    const char* m_unit = nullptr;
};
