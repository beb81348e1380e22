/*
 * Pins down how GetPrivateProfileString and WritePrivateProfileString treat ini files: which line
 * answers a lookup, how values are trimmed and cut, and which bytes a write may change. Reads go
 * through the Read helper, while writes are compared with the whole file, so a stray change to a
 * blank, a comment or a line ending shows up. The last test repeats both through Windows paths and
 * checks failing writes.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fake_wine_prefix.h"
#include "support/temp_dir.h"

namespace {

// Reads one value and checks on the way that the returned count is the length of the text without
// its terminator. The size must stay at or below the 300 bytes of the buffer; the marker default
// tells a missing key from an empty value.
std::string Read(const char* section, const char* key, const std::string& file,
                 const char* defaultValue = "<default>", unsigned size = 260)
{
    char buffer[300] = {};
    const unsigned count =
        GetPrivateProfileString(section, key, defaultValue, buffer, size, file.c_str());
    EXPECT_EQ(count, std::string(buffer).size());
    return buffer;
}

}  // namespace

TEST(ProfileFile, ReadsSectionsAndKeysWithoutRegardToCase)
{
    TempDir dir;
    // The wanted section comes second, so the SOLDAT_DIR of [Other] must be passed over. Its
    // header and keys carry blanks that do not count, and the line endings are mixed.
    const std::string file = dir.write("Fragora.INI",
                                       "; comment = not a key\r\n"
                                       "[Other]\r\n"
                                       "SOLDAT_DIR=wrong\r\n"
                                       "  [ fragora ]  \r\n"
                                       "  soldat_dir =  C:\\Soldat\\  \r\n"
                                       "DEFAULT_NICK=\r\n"
                                       "odd line without equals\r\n"
                                       "JOIN_MULTIPLE=1=2\n"
                                       "QUOTED = \"C:\\Soldat\\\" \n"
                                       "HALF=\"x\n"
                                       "[FRAGORA]\n"
                                       "FIRST_START=later section of the same name\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // A value starts after the first equals sign, so JOIN_MULTIPLE gives 1=2. A pair of quotes
    // around a value is dropped, but the single quote of HALF stays. A comment line is neither a
    // section nor a key.
    const Case cases[] = {
        {"FRAGORA", "SOLDAT_DIR", "C:\\Soldat\\"},
        {"Fragora", "Default_Nick", ""},  // an empty value is not the default
        {"FRAGORA", "JOIN_MULTIPLE", "1=2"},
        {"FRAGORA", "QUOTED", "C:\\Soldat\\"},
        {"FRAGORA", "HALF", "\"x"},
        {"FRAGORA", "FIRST_START", "<default>"},  // only the first section counts
        {"FRAGORA", "odd line without equals", "<default>"},
        {"OTHER", "soldat_dir", "wrong"},
        {"missing", "SOLDAT_DIR", "<default>"},
        {"; comment", "", "<default>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.section, c.key, file), c.expected) << c.key;
    EXPECT_EQ(Read("FRAGORA", "SOLDAT_DIR", dir.file("missing.ini")), "<default>");
}

TEST(ProfileFile, CutsValuesAtSizeMinusOne)
{
    TempDir dir;
    const std::string file = dir.write("a.ini", "[S]\nK=" + std::string(300, 'v') + "\n");
    // One byte of the size goes to the terminator: 259 leaves 258 characters, and 1 leaves an
    // empty string.
    EXPECT_EQ(Read("S", "K", file, "", 259), std::string(258, 'v'));
    EXPECT_EQ(Read("S", "K", file, "", 1), "");
    // The default is cut by the same rule, 4 giving three letters, and loses its trailing blanks.
    EXPECT_EQ(Read("S", "none", file, "default", 4), "def");
    EXPECT_EQ(Read("S", "none", file, "default  ", 259), "default");
    char untouched = 'x';
    // With size 0 there is no room even for a terminator, so the buffer must not be touched.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", &untouched, 0, file.c_str()), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST(ProfileFile, WritingKeepsEveryOtherByte)
{
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        std::string after;
    };
    // A replaced line is written anew as KEY=value with the caller's spelling and without the old
    // blanks, but keeps its line ending. Added lines follow the ending already used in the file,
    // and CRLF is used when there is none to follow. Where the last line has no break, one is
    // added first so that the new text does not run into it.
    const Case cases[] = {
        {"replace, CRLF and odd lines kept",
         "; keep me\r\n[GAME]\r\nName = x \r\n  Logging = 0  \r\n\r\nweird\r\n[Next]\r\nLogging=0",
         "game", "LOGGING",
         "; keep me\r\n[GAME]\r\nName = x \r\nLOGGING=1\r\n\r\nweird\r\n[Next]\r\nLogging=0"},
        {"new key after the section's last line, before blank lines",
         "[GAME]\nA=1\n\n[Next]\nB=2\n", "GAME", "LOGGING",
         "[GAME]\nA=1\nLOGGING=1\n\n[Next]\nB=2\n"},
        {"new key in the last section without a final line break", "[A]\r\nx=1\r\n[game]\r\nB=2",
         "GAME", "LOGGING", "[A]\r\nx=1\r\n[game]\r\nB=2\r\nLOGGING=1\r\n"},
        {"new section, LF kept", "[A]\nx=1", "GAME", "LOGGING", "[A]\nx=1\n[GAME]\nLOGGING=1\n"},
        {"empty file", "", "GAME", "LOGGING", "[GAME]\r\nLOGGING=1\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string file = dir.write("Soldat.INI", c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, "1", file.c_str())) << c.name;
        EXPECT_EQ(TempDir::read(file), c.after) << c.name;
    }
}

TEST(ProfileFile, CreatesAMissingFileWithCrlfAndReadsItBack)
{
    TempDir dir;
    const std::string file = dir.file("Fragora.INI");
    EXPECT_TRUE(WritePrivateProfileString("FRAGORA", "SOLDAT_DIR", "C:\\Soldat\\", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("FRAGORA", "FIRST_START", "0", file.c_str()));
    // Writing the first key again replaces its line in place, so it stays ahead of FIRST_START and
    // appears once.
    EXPECT_TRUE(WritePrivateProfileString("FRAGORA", "SOLDAT_DIR", "D:\\Games\\", file.c_str()));
    EXPECT_EQ(TempDir::read(file), "[FRAGORA]\r\nSOLDAT_DIR=D:\\Games\\\r\nFIRST_START=0\r\n");
    EXPECT_EQ(Read("fragora", "soldat_dir", file), "D:\\Games\\");
}

TEST(ProfileFile, ValuesCannotAddLines)
{
    TempDir dir;
    const std::string file = dir.write("a.ini", "[S]\n");
    // Line breaks are dropped from the value and the rest is joined, so the text stays on the NICK
    // line and makes no new section or key.
    EXPECT_TRUE(WritePrivateProfileString("S", "NICK", "evil\r\n[S]\nFIRST_START=1", file.c_str()));
    EXPECT_EQ(TempDir::read(file), "[S]\nNICK=evil[S]FIRST_START=1\n");
}

TEST(ProfileFile, WindowsPathsAndFailures)
{
    FakeWinePrefix prefix;
    prefix.writeOnC("Soldat/soldat.ini", "[Game]\r\nLogging=0\r\n");
    EXPECT_TRUE(WritePrivateProfileString("GAME", "LOGGING", "1", "C:\\SOLDAT\\Soldat.INI"));
    EXPECT_EQ(TempDir::read(prefix.onC("Soldat/soldat.ini")), "[Game]\r\nLOGGING=1\r\n");
    EXPECT_EQ(Read("GAME", "LOGGING", "C:\\Soldat\\Soldat.INI"), "1");
    // Read-only for the owner: the write must report failure and leave the old value readable.
    std::filesystem::permissions(prefix.onC("Soldat/soldat.ini"),
                                 std::filesystem::perms::owner_read);
    EXPECT_FALSE(WritePrivateProfileString("GAME", "LOGGING", "2", "C:\\Soldat\\Soldat.INI"));
    EXPECT_EQ(Read("GAME", "LOGGING", "C:\\Soldat\\Soldat.INI"), "1");
    // No folder to put the file in.
    EXPECT_FALSE(WritePrivateProfileString("GAME", "LOGGING", "1", "C:\\Missing\\Soldat.INI"));
}
