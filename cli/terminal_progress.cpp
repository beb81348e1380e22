#include "cli/terminal_progress.h"

#include <cstdio>
#include <string>

#include "export/table_text.h"
#include "platform/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Work that ends sooner shows no progress at all; a shown line is redrawn at most
// this often.
constexpr auto kShowAfter = std::chrono::milliseconds(300);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

TerminalProgress::TerminalProgress()
    : m_bEnabled(StandardErrorIsTerminal()), m_start(Clock::now()), m_lastDraw(m_start)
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
    Draw(false);
}

void TerminalProgress::StepIt()
{
    ++m_nPos;
    Draw(false);
}

void TerminalProgress::AddCount(long long count, const char* unit)
{
    m_nCount += count;
    m_unit = unit;
    Draw(false);
}

void TerminalProgress::Clear()
{
    if (!m_bShown) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    m_bShown = false;
}

void TerminalProgress::Draw(bool force)
{
    if (!m_bEnabled) return;
    const auto now = Clock::now();
    if (now - m_start < kShowAfter) return;
    if (!force && m_bShown && now - m_lastDraw < kRedrawEvery) return;
    m_lastDraw = now;
    std::string line = Latin1ToUtf8(m_caption).str();
    if (m_nHigh > m_nLow) line += FormatString("  %d/%d", m_nPos - m_nLow, m_nHigh - m_nLow).str();
    if (m_unit) line += FormatString(", %lld %s", m_nCount, m_unit).str();
    std::fprintf(stderr, "\r\x1b[K%s", line.c_str());
    std::fflush(stderr);
    m_bShown = true;
}
