// Progress of a long command on standard error, one line redrawn in place, only when
// standard error is a terminal: never in a pipe, a file or a cron mail.
#pragma once

#include <chrono>
#include <cstdio>

#include "platform/text_string.h"

class TerminalProgress {
public:
    // Work that ends within `showAfter` shows no progress at all.
    explicit TerminalProgress(std::FILE* terminal = stderr,
                              std::chrono::milliseconds showAfter = std::chrono::milliseconds(300));
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void SetCaption(const CString& caption);
    void SetRange(int low, int high);
    void SetPos(int position);
    void StepIt();

    // Erases the line, so that a message or the result starts on a clean one. The work
    // may go on and draw it again.
    void Clear();

private:
    void Draw(bool force);

    std::FILE* const m_terminal;
    const bool m_bEnabled;
    const std::chrono::milliseconds m_showAfter;
    const std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
    bool m_bShown = false;
    CString m_caption;
    int m_nLow = 0;
    int m_nHigh = 0;
    int m_nPos = 0;
};
