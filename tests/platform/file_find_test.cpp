/*
 * Runs CFileFind over real temporary folders and compares what it reports with the files made
 * there. The tests cover wildcard matching and order, the attributes of the current entry, and the
 * form of the returned paths. They all follow the same protocol: FindFile starts the search, and
 * FindNextFile must be called before the first entry can be read.
 */
#include "platform/file_find.h"

#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_wine_prefix.h"

namespace {

std::vector<std::string> FindAll(const CString& pattern)
{
    std::vector<std::string> names;
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    while (more) {
        // FindNextFile loads an entry and returns whether another one follows, so the name is
        // taken even when it returns FALSE; testing the result first would lose the last match.
        more = find.FindNextFile();
        names.push_back(find.GetFileName().str());
    }
    return names;
}

}  // namespace

TEST(FileFind, WildcardsMatchWithoutRegardToCaseInNameOrder)
{
    TempDir dir;
    for (const char* name : {"KillLog-2.txt", "killlog-10.TXT", "KillLog-1.txt", "KillLog-1.txt_y3",
                             "Other.txt", "KillLog.txt", "x.SDM", "y.sdm", "ab"}) {
        dir.write(std::string("Logs/") + name, "data");
    }
    const std::string logs = dir.path() + "/Logs/";
    using Names = std::vector<std::string>;
    struct Case {
        std::string pattern;
        Names expected;
    };
    const Case cases[] = {
        {logs + "KillLog*.txt",
         {"KillLog-1.txt", "KillLog-2.txt", "KillLog.txt", "killlog-10.TXT"}},
        {logs + "*.sdm", {"x.SDM", "y.sdm"}},
        {logs + "KILLLOG-?.TXT", {"KillLog-1.txt", "KillLog-2.txt"}},
        {logs + "a?", {"ab"}},
        {logs + "a??", {}},
        {logs + "*",
         {".", "..", "KillLog-1.txt", "KillLog-1.txt_y3", "KillLog-2.txt", "KillLog.txt",
          "Other.txt", "ab", "killlog-10.TXT", "x.SDM", "y.sdm"}},
        {logs + "other.TXT", {"Other.txt"}},
        {dir.path() + "/logs\\\\*1.txt",
         {"KillLog-1.txt"}},  // folders found without regard to case
        {dir.path() + "/Missing/*.txt", {}},
        {logs, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FindAll(c.pattern.c_str()), c.expected) << c.pattern;
}

TEST(FileFind, ReportsAttributesOfTheCurrentEntry)
{
    TempDir dir;
    dir.write("d/plain.txt", std::string(1500, 'x'));
    dir.write("d/locked.txt", "x");
    std::filesystem::create_directory(dir.file("d/folder.txt"));
    mkfifo(dir.file("d/pipe.txt").c_str(), 0644);
    std::filesystem::create_symlink(dir.file("d/nowhere"), dir.file("d/dangling.txt"));
    std::filesystem::permissions(dir.file("d/locked.txt"), std::filesystem::perms::owner_read);
    struct utimbuf times = {1705302309, 1705302309};
    utime(dir.file("d/plain.txt").c_str(), &times);

    CFileFind find;
    ASSERT_TRUE(find.FindFile((dir.path() + "/d/*.txt").c_str()));
    struct Expected {
        const char* name;
        BOOL directory, readOnly, system;
    };
    // Listed in name order, since the loop below pairs each row with the next entry found. The
    // pipe and the link without a target are the ones expected to count as system files.
    const Expected expected[] = {
        {"dangling.txt", FALSE, FALSE, TRUE}, {"folder.txt", TRUE, FALSE, FALSE},
        {"locked.txt", FALSE, TRUE, FALSE},   {"pipe.txt", FALSE, FALSE, TRUE},
        {"plain.txt", FALSE, FALSE, FALSE},
    };
    BOOL more = TRUE;
    for (const Expected& e : expected) {
        ASSERT_TRUE(more);
        more = find.FindNextFile();
        EXPECT_EQ(find.GetFileName(), e.name);
        EXPECT_EQ(find.IsDirectory(), e.directory) << e.name;
        EXPECT_EQ(find.IsReadOnly(), e.readOnly) << e.name;
        EXPECT_EQ(find.IsSystem(), e.system) << e.name;
        EXPECT_FALSE(find.IsDots());
    }
    EXPECT_FALSE(more);
    // The search has ended, yet the last entry, plain.txt, stays current and can still be queried.
    EXPECT_EQ(find.GetFileTitle(), "plain");
    EXPECT_EQ(find.GetLength(), 1500u);
    CTime written;
    ASSERT_TRUE(find.GetLastWriteTime(written));
    EXPECT_EQ(written.GetTime(), 1705302309);
}

TEST(FileFind, PathsKeepTheFormOfThePattern)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/Demos/final.SDM", "x");
    CFileFind find;
    ASSERT_TRUE(find.FindFile("C:\\Soldat\\\\demos\\*.sdm"));
    // FALSE here means that the single match is also the last one; it is loaded all the same.
    EXPECT_FALSE(find.FindNextFile());
    // The folder part repeats the pattern, with its doubled backslash and small "demos", while the
    // file name has the case it has on disk.
    EXPECT_EQ(find.GetFilePath(), "C:\\Soldat\\\\demos\\final.SDM");
    EXPECT_EQ(find.GetFileTitle(), "final");
    find.Close();
    EXPECT_EQ(find.GetFileName(), "");
}
