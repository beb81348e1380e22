/*
 * Checks how CStdioFile turns bytes into lines and keeps its place in the file. ReadString drops
 * the line ending, can cut long lines, and returns false at the end. Around it the tests use Seek,
 * Position, LimitTo and EndOfLastLine as a reader of a growing log would: stop after the last
 * whole line, remember the position, and go on from there once more was written.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fake_wine_prefix.h"

namespace {

// Reads to the end and checks the state there: the failed read empties the line instead of leaving
// the last one in it, and a further read fails as well.
std::vector<std::string> ReadAll(const std::string& bytes)
{
    TempDir dir;
    const std::string path = dir.write("log.txt", bytes);
    CStdioFile file;
    EXPECT_TRUE(file.Open(path.c_str()));
    std::vector<std::string> lines;
    CString line;
    while (file.ReadString(line)) lines.push_back(line.str());
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_FALSE(file.ReadString(line));
    return lines;
}

TEST(TextFile, SplitsLinesLikeTextMode)
{
    using Lines = std::vector<std::string>;
    const std::string longLine(200000, 'k');
    struct Case {
        const char* name;
        std::string bytes;
        Lines expected;
    };
    // Only one CR directly before the LF belongs to the line ending, so "a\rb\r\r\n" keeps its
    // other two. A final line break does not open another, empty line.
    const Case cases[] = {
        {"CRLF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"lone CR stays", "a\rb\r\r\n", {"a\rb\r"}},
        {"NUL bytes stay",
         std::string("a\0b\n\0", 5),
         {std::string("a\0b", 3), std::string(1, '\0')}},
        {"very long line", longLine + "\r\nend", {longLine, "end"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.expected) << c.name;
}

TEST(TextFile, OpensWindowsPathsAndFailsQuietly)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/Logs/Kills/KillLog-1.txt", "--- 01.05.24 20:00:00\r\n");
    CStdioFile file;
    ASSERT_TRUE(file.Open("C:\\Soldat\\Logs\\Kills\\killlog-1.txt"));
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "--- 01.05.24 20:00:00");
    file.Close();
    EXPECT_FALSE(file.ReadString(line));

    EXPECT_FALSE(file.Open("C:\\Soldat\\missing.txt"));
    // A folder opens but cannot be read: the read error ends the reading.
    if (file.Open("C:\\Soldat")) {
        // Old text is put in first to show that a read error clears the line just as the end of
        // the file does.
        line = "stale";
        EXPECT_FALSE(file.ReadString(line));
        EXPECT_TRUE(line.IsEmpty());
    }
}

TEST(TextFile, LongLinesAreCutToTheLimitAndReadPast)
{
    TempDir dir;
    const std::string big(3 << 20, 'x');
    const std::string path =
        dir.write("log.txt", "abcdef\r\nabc\r\nab\r\r\n" + big + "\r\nnext\n" + big);
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    std::vector<std::string> lines;
    CString line;
    while (file.ReadString(line, 3)) lines.push_back(line.str());
    // With the limit 3, "abcdef" gives "abc" and its rest is skipped, not returned as the next
    // line. The CR of "abc\r\n" is part of the ending, while the first CR of "ab\r\r\n" is the
    // third character and stays.
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "abc", "ab\r", "xxx", "nex", "xxx"}));

    // Raw reads see every byte, from the start again.
    ASSERT_TRUE(file.SeekToBegin());
    size_t total = 0;
    char buffer[1000];
    for (size_t count; (count = file.Read(buffer, sizeof buffer)) > 0;) total += count;
    // Besides the two big runs, the lines take 8 + 5 + 5 bytes, the break after the first run 2,
    // and "next\n" 5, together 25.
    EXPECT_EQ(total, 2 * big.size() + 25);
}

// A file that grows while it is read: reading stops where asked, goes on from a position,
// and the end of the last whole line tells a line still being written.
TEST(TextFile, ReadsAGrowingFileUpToItsLastWholeLine)
{
    TempDir dir;
    const std::string path = dir.write("log.txt", "one\r\ntwo\nthr");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.Size(), 12u);
    // "one\r\n" takes 5 bytes and "two\n" 4, so the last whole line ends at 9 and the three bytes
    // of "thr" lie behind it.
    EXPECT_EQ(file.EndOfLastLine(), 9u);
    file.LimitTo(file.EndOfLastLine());
    CString line;
    std::vector<std::string> lines;
    while (file.ReadString(line)) lines.push_back(line.str());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(file.Position(), 9u);

    std::ofstream(path, std::ios::app) << "ee\n";
    // Opening again lifts the earlier limit of 9; otherwise the completed line "three" could not
    // be read below.
    ASSERT_TRUE(file.Open(path.c_str()));
    ASSERT_TRUE(file.Seek(5));
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "two");
    EXPECT_EQ(file.Position(), 9u);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "three");
    EXPECT_FALSE(file.ReadString(line));

    const std::string empty = dir.write("empty.txt", "no line end yet");
    ASSERT_TRUE(file.Open(empty.c_str()));
    // Without any line break there is no whole line yet, so the end is 0 and a limit set there
    // would read nothing.
    EXPECT_EQ(file.EndOfLastLine(), 0u);
}

}  // namespace
