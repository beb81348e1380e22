/*
 * Checks that CMappedFile shows a file's exact bytes, finds it by a Windows path in other letter
 * case, and holds null and size 0 after Close or a failed Open.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_wine_prefix.h"

TEST(MappedFile, MapsTheWholeFile)
{
    FakeWinePrefix prefix;
    // The explicit length 8 keeps the NUL bytes; without it the string would end at the first one.
    const std::string bytes("\x00\x01\x00\x00name", 8);
    prefix.writeOnC("Fragora/Fragora.ttf", bytes);
    CMappedFile file;
    ASSERT_TRUE(file.Open("C:\\fragora\\FRAGORA.TTF"));
    ASSERT_EQ(file.Size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), bytes);
    file.Close();
    EXPECT_EQ(file.Data(), nullptr);
    EXPECT_EQ(file.Size(), 0u);
}

TEST(MappedFile, EmptyMissingAndFolderFail)
{
    TempDir dir;
    const std::string empty = dir.write("empty.ttf", "");
    CMappedFile file;
    EXPECT_FALSE(file.Open(empty.c_str()));
    EXPECT_FALSE(file.Open(dir.file("missing.ttf").c_str()));
    EXPECT_FALSE(file.Open(dir.path().c_str()));
    EXPECT_EQ(file.Data(), nullptr);
}
