// The progress line on a real terminal (a pseudo-terminal's two ends): drawn in place,
// at its last step whatever the redraw pace, and erased before anything else is written;
// nothing at all when the stream is no terminal.
#include "cli/terminal_progress.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kErase = "\r\x1b[K";

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        int user = -1;
        EXPECT_EQ(openpty(&m_reader, &user, nullptr, nullptr, nullptr), 0);
        m_terminal = fdopen(user, "w");
    }
    ~PseudoTerminal()
    {
        std::fclose(m_terminal);
        close(m_reader);
    }
    std::FILE* terminal() const { return m_terminal; }
    // What was written since the last call. The terminal hands the bytes on to its other
    // end in its own time, so a mark written after them says where they end.
    std::string Written()
    {
        const std::string mark = "<end of writing>";
        std::fputs(mark.c_str(), m_terminal);
        std::fflush(m_terminal);
        std::string text;
        char buffer[4096];
        while (text.size() < mark.size() ||
               text.compare(text.size() - mark.size(), mark.size(), mark) != 0) {
            const ssize_t n = read(m_reader, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        EXPECT_GE(text.size(), mark.size());
        return text.substr(0, text.size() - std::min(text.size(), mark.size()));
    }

private:
    int m_reader = -1;
    std::FILE* m_terminal = nullptr;
};

// The lines drawn: what follows each erasure, the last one empty when the line was erased.
std::vector<std::string> Drawn(const std::string& written)
{
    std::vector<std::string> lines;
    for (size_t at = written.find(kErase); at != std::string::npos;) {
        const size_t begin = at + std::strlen(kErase);
        const size_t next = written.find(kErase, begin);
        lines.push_back(written.substr(begin, next == std::string::npos ? next : next - begin));
        at = next;
    }
    return lines;
}

TEST(TerminalProgress, EndsAtItsLastStepAndIsErasedBeforeTheResult)
{
    PseudoTerminal pty;
    TerminalProgress progress(pty.terminal(), std::chrono::milliseconds(0));
    progress.SetCaption("Parsing file KillLog\xE9.txt");  // Latin-1, shown as UTF-8
    progress.SetRange(0, 600);
    for (int i = 0; i < 600; ++i) progress.StepIt();
    std::vector<std::string> lines = Drawn(pty.Written());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Parsing file KillLog\u00e9.txt");
    // Steps in between may be skipped, the last never.
    EXPECT_EQ(lines.back(), "Parsing file KillLog\u00e9.txt  600/600");

    progress.Clear();
    EXPECT_EQ(pty.Written(), kErase);
    progress.Clear();  // nothing shown, nothing to erase
    EXPECT_EQ(pty.Written(), "");

    // An interrupted run: the line stands where it stopped until it is erased.
    progress.SetPos(0);
    for (int i = 0; i < 3; ++i) progress.StepIt();
    progress.SetCaption("Parsing file KillLog4.txt");
    lines = Drawn(pty.Written());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Parsing file KillLog4.txt  3/600");
}

TEST(TerminalProgress, DestroyedItLeavesAnErasedLine)
{
    PseudoTerminal pty;
    {
        TerminalProgress progress(pty.terminal(), std::chrono::milliseconds(0));
        progress.SetCaption("Searching top enemies");
    }
    const std::string written = pty.Written();
    EXPECT_EQ(written, std::string(kErase) + "Searching top enemies" + kErase);
}

TEST(TerminalProgress, DrawsNothingIntoAFile)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        TerminalProgress progress(file, std::chrono::milliseconds(0));
        progress.SetCaption("Count files");
        progress.SetRange(0, 2);
        progress.StepIt();
        progress.StepIt();
    }
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
}

}  // namespace
