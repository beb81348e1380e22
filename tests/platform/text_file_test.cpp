#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fake_wine_prefix.h"

namespace {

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

// A file that grows while it is read: reading stops where asked, goes on from a position,
// and the end of the last whole line tells a line still being written.
TEST(TextFile, ReadsAGrowingFileUpToItsLastWholeLine)
{
    TempDir dir;
    const std::string path = dir.write("log.txt", "one\r\ntwo\nthr");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.Size(), 12u);
    EXPECT_EQ(file.EndOfLastLine(), 9u);
    file.LimitTo(file.EndOfLastLine());
    CString line;
    std::vector<std::string> lines;
    while (file.ReadString(line)) lines.push_back(line.str());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(file.Position(), 9u);

    std::ofstream(path, std::ios::app) << "ee\n";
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
    EXPECT_EQ(file.EndOfLastLine(), 0u);
}

}  // namespace
