/*
 * Exercises atomic replacement of a file, both through the one-call WriteFileAtomically and
 * through CAtomicFile's Open, Write and Commit. One test covers successful writes to an old file,
 * a new one and a symbolic link. The other makes writes fail or drops the writer, then checks that
 * the old bytes survive and the folder holds no extra entry.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/limited_space.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FolderEntries(const std::string& folder)
{
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    // The .ballast entry is left out so that the lists hold only the files under test.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != ".ballast") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t Mode(const std::string& path)
{
    // Zeroed first, so a failed stat yields mode 0, which matches none of the expected modes.
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheWholeFileKeepingItsModeAndLinks)
{
    TempDir dir;
    const std::string file = dir.write("Fragora.INI", std::string(10000, 'o'));
    chmod(file.c_str(), 0640);
    EXPECT_TRUE(WriteFileAtomically(file.c_str(), "new"));
    EXPECT_EQ(TempDir::read(file), "new");
    EXPECT_EQ(Mode(file), 0640u);

    // A new file gets the bits of the umask; a link keeps pointing at the replaced file.
    const mode_t mask = umask(022);
    EXPECT_TRUE(WriteFileAtomically(dir.file("fresh.csv").c_str(), ""));
    umask(mask);
    // 0666 with the bits of 022 cleared gives 0644.
    EXPECT_EQ(Mode(dir.file("fresh.csv")), 0644u);
    fs::create_symlink(file, dir.file("link.ini"));
    EXPECT_TRUE(WriteFileAtomically(dir.file("link.ini").c_str(), "through the link"));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(TempDir::read(file), "through the link");

    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{"Fragora.INI", "fresh.csv", "link.ini"}));
}

TEST(AtomicFile, FailedWritesLeaveTheOldFileAndNoTemporary)
{
    LimitedSpace space;
    const std::string old = std::string(6000, 'a') + "DB_PASSWORD=s3cret\r\n";
    const std::string file = space.file("Fragora.INI");
    ASSERT_TRUE(WriteFileAtomically(file.c_str(), old));

    space.Exhaust(1000);
    // Streamed in pieces, as a long export would be; the failure sticks.
    CAtomicFile writer;
    ASSERT_TRUE(writer.Open(file.c_str()));
    bool written = true;
    // Write stands left of && so that it still runs after an earlier failure; the other way round,
    // the loop would stop calling it.
    for (int i = 0; i < 100; ++i) written = writer.Write(std::string(100, 'b')) && written;
    EXPECT_FALSE(written);
    EXPECT_FALSE(writer.Commit());
    EXPECT_FALSE(WriteFileAtomically(file.c_str(), old + old));
    space.Free();

    EXPECT_EQ(TempDir::read(file), old);
    EXPECT_EQ(FolderEntries(space.path()), std::vector<std::string>{"Fragora.INI"});

    // A folder that does not exist, and a writer dropped before its commit.
    EXPECT_FALSE(WriteFileAtomically(space.file("missing/x.ini").c_str(), "x"));
    {
        // The inner scope destroys the writer without a Commit before the checks below run.
        CAtomicFile dropped;
        ASSERT_TRUE(dropped.Open(file.c_str()));
        dropped.Write("never");
    }
    EXPECT_EQ(TempDir::read(file), old);
    EXPECT_EQ(FolderEntries(space.path()), std::vector<std::string>{"Fragora.INI"});
}

}  // namespace
