#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_wine_prefix.h"
#include "support/plain_user.h"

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

}  // namespace

TEST(TextFile, SplitsLinesLikeTextMode)
{
    using Lines = std::vector<std::string>;
    const std::string longLine(200000, 'k');
    struct Case {
        const char* name;
        std::string bytes;
        Lines expected;
    };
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
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "abc", "ab\r", "xxx", "nex", "xxx"}));

    // Raw reads see every byte, from the start again.
    ASSERT_TRUE(file.SeekToBegin());
    size_t total = 0;
    char buffer[1000];
    for (size_t count; (count = file.Read(buffer, sizeof buffer)) > 0;) total += count;
    EXPECT_EQ(total, 2 * big.size() + 25);
}

// Another writer, in this process or another, shows; so does a file that grows where the
// system cannot tell (a lease needs the file's owner).
TEST(TextFile, TellsAFileThatIsBeingWritten)
{
    TempDir dir;
    const std::string path = dir.write("KillLog-1.txt", "08-01-01 10:00:00\r\n");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_FALSE(file.IsBeingWritten());
    file.Close();

    {
        std::ofstream writer(path, std::ios::app);
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_TRUE(file.IsBeingWritten());
        file.Close();
    }
    QProcess other;
    other.start("sh",
                {"-c", "exec 3>>\"$1\"; echo open; read line", "sh", QString::fromStdString(path)});
    ASSERT_TRUE(other.waitForReadyRead(30000));
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_TRUE(file.IsBeingWritten());
    file.Close();
    other.write("done\n");
    other.waitForFinished();
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_FALSE(file.IsBeingWritten());
    file.Close();

    if (getuid() != 0) return;  // only root can give the file away
    ASSERT_EQ(chown(path.c_str(), 12345, 12345), 0);
    // Threads started from here on inherit the plain user's rights; the grower must write.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    PlainUser plain;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_FALSE(file.IsBeingWritten());
    file.Close();
    std::atomic<bool> writing{true};
    std::thread grower([&] {
        // Opened and closed for each piece, so that only the growth can tell.
        while (writing) {
            std::ofstream(path, std::ios::app) << "--- 08-01-01 10:00:00\r\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_TRUE(file.IsBeingWritten());
    writing = false;
    grower.join();
}
