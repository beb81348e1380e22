#include "cli/terminal_progress.h"

#include <string>

#include "export/table_text.h"
#include "platform/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// A shown line is redrawn at most this often, except for its last step.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* terminal, std::chrono::milliseconds showAfter)
    : m_terminal(terminal),
      m_bEnabled(IsTerminal(terminal)),
      m_showAfter(showAfter),
      m_start(Clock::now()),
      m_lastDraw(m_start)
{
}

TerminalProgress::~TerminalProgress()
{
    Clear();
}

void TerminalProgress::SetCaption(const CString& caption)
{
    m_caption = caption;
    Draw(true);
}

void TerminalProgress::SetRange(int low, int high)
{
    m_nLow = low;
    m_nHigh = high;
    Draw(false);
}

void TerminalProgress::SetPos(int position)
{
    m_nPos = position;
    Draw(m_nPos >= m_nHigh);
}

void TerminalProgress::StepIt()
{
    ++m_nPos;
    // The last step is always drawn: a line that stops short of its end reads as work
    // left undone.
    Draw(m_nPos >= m_nHigh);
}

void TerminalProgress::Clear()
{
    if (!m_bShown) return;
    std::fputs("\r\x1b[K", m_terminal);
    std::fflush(m_terminal);
    m_bShown = false;
}

void TerminalProgress::Draw(bool force)
{
    if (!m_bEnabled) return;
    const auto now = Clock::now();
    if (now - m_start < m_showAfter) return;
    if (!force && m_bShown && now - m_lastDraw < kRedrawEvery) return;
    m_lastDraw = now;
    std::string line = Latin1ToUtf8(m_caption).str();
    if (m_nHigh > m_nLow) line += FormatString("  %d/%d", m_nPos - m_nLow, m_nHigh - m_nLow).str();
    std::fprintf(m_terminal, "\r\x1b[K%s", line.c_str());
    std::fflush(m_terminal);
    m_bShown = true;
}
