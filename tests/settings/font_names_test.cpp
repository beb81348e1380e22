/*
 * Builds small sfnt fonts as byte strings and checks what ReadFontNames extracts from them.
 * NameTable packs name records, Font puts a table directory in front, and ReadBytes writes the
 * result to a temporary file and reads it into a record prefilled with a marker. The marker
 * separates a record the reader left alone from one it cleared. The last test runs the reader over
 * the fonts installed on the machine.
 */
#include "settings/font_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Big-endian, as sfnt files require: 0x0102 becomes the bytes 01 02. Bits above the low 16 are
// dropped.
std::string U16(unsigned value)
{
    return {char(value >> 8), char(value & 0xff)};
}
std::string U32(unsigned value)
{
    return U16(value >> 16) + U16(value & 0xffff);
}

// The text is stored as raw bytes, so records for platforms 0 and 3 must go through Utf16 first.
struct NameRecord {
    unsigned platform;
    unsigned nameId;
    std::string text;
};

// Puts a zero byte before each character, which gives big-endian UTF-16 for plain ASCII text.
std::string Utf16(const std::string& latin)
{
    std::string wide;
    for (char ch : latin) wide += std::string(1, '\0') + ch;
    return wide;
}

std::string NameTable(const std::vector<NameRecord>& records)
{
    // The header takes 6 bytes and a record 12, so with two records the text storage starts at 30.
    std::string head = U16(0) + U16(records.size()) + U16(6 + 12 * records.size());
    std::string storage;
    for (const NameRecord& r : records) {
        // The text offset is relative to the storage area, so it is taken before this record's
        // text is appended.
        head += U16(r.platform) + U16(0) + U16(0) + U16(r.nameId) + U16(r.text.size()) +
                U16(storage.size());
        storage += r.text;
    }
    return head + storage;
}

// An sfnt file with the given tables laid out after the directory.
std::string Font(const std::vector<std::pair<std::string, std::string>>& tables,
                 const std::string& version = std::string("\0\1\0\0", 4))
{
    std::string directory = version + U16(tables.size()) + U16(0) + U16(0) + U16(0);
    std::string body;
    // Table offsets count from the start of the file: 12 bytes of header plus 16 per directory
    // entry. With one table the body starts at 28, a number the patched fonts below rely on.
    size_t offset = 12 + 16 * tables.size();
    for (const auto& [tag, bytes] : tables) {
        directory += tag + U32(0) + U32(offset + body.size()) + U32(bytes.size());
        body += bytes;
    }
    return directory + body;
}

// Fields the reader must leave alone are filled with this marker first.
FontNames Marked()
{
    FontNames names;
    std::memset(&names, 'x', sizeof names);
    return names;
}

bool IsMarked(const FontNames& names)
{
    const char* bytes = reinterpret_cast<const char*>(&names);
    return std::all_of(bytes, bytes + sizeof names, [](char ch) { return ch == 'x'; });
}

struct Read {
    int result;
    FontNames names;
};

Read ReadBytes(const std::string& bytes)
{
    TempDir dir;
    Read read{0, Marked()};
    read.result = ReadFontNames(dir.write("Fragora.ttf", bytes).c_str(), read.names);
    return read;
}

// The Macintosh records (platform 1) sit between a Unicode and a Windows family name, so neither
// taking the first nor the last family would pass.
const std::vector<NameRecord> kUsualOrder = {
    {0, 1, Utf16("Uni Family")}, {1, 0, "(c) Somebody"},      {1, 1, "Mac Family"},
    {1, 7, "Trademark of X"},    {3, 1, Utf16("Win Family")},
};

TEST(FontNames, MacintoshRecordWinsAndFillsEveryField)
{
    Read read = ReadBytes(Font({{"cmap", "xxxx"}, {"name", NameTable(kUsualOrder)}}));
    EXPECT_EQ(read.result, 1);
    EXPECT_STREQ(read.names.szFaceName, "Mac Family");
    EXPECT_STREQ(read.names.szFamily, "Mac Family");
    EXPECT_STREQ(read.names.szCopyright, "(c) Somebody");
    EXPECT_STREQ(read.names.szTrademark, "Trademark of X");
    // The last byte was the marker before the call, so a zero here shows the field was cleared to
    // its end, not just terminated after the text.
    EXPECT_EQ(read.names.szFamily[sizeof read.names.szFamily - 1], 0);
}

TEST(FontNames, NameTableCases)
{
    struct Case {
        const char* name;
        std::string font;
        int result;
        std::string family;
    };
    const std::string longText(2000, 'L');
    // The cases with result 0 still expect empty names, not the marker: once the file passes as
    // TrueType the record is cleared, even if no usable name follows.
    const Case cases[] = {
        {"UTF-16 family only", Font({{"name", NameTable({{3, 1, Utf16("Win")}, {1, 0, "(c)"}})}}),
         0, ""},
        {"capital NAME tag", Font({{"NAME", NameTable({{1, 1, "Caps"}})}}), 1, "Caps"},
        {"first usable family wins",
         Font({{"name", NameTable({{1, 1, "First"}, {3, 1, "Second"}})}}), 1, "First"},
        {"only the first name table counts",
         Font({{"name", NameTable({{3, 1, Utf16("W")}})}, {"name", NameTable({{1, 1, "Late"}})}}),
         0, ""},
        {"zero tag ends the directory",
         Font({{std::string("\0ame", 4), "x"}, {"name", NameTable({{1, 1, "F"}})}}), 0, ""},
        {"no name table", Font({{"cmap", "x"}}), 0, ""},
        {"long family cut to 1023", Font({{"name", NameTable({{1, 1, longText}})}}), 1,
         longText.substr(0, 1023)},
        {"family with an inner zero",
         Font({{"name", NameTable({{1, 1, std::string("Ab\0c", 4)}})}}), 1, "Ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = ReadBytes(c.font);
        EXPECT_EQ(read.result, c.result);
        // The array is read up to its first zero byte, which is why the name with an inner zero
        // compares equal to "Ab".
        EXPECT_EQ(read.names.szFamily, c.family);
        EXPECT_EQ(read.names.szFaceName, c.family);
    }
}

TEST(FontNames, NotTrueTypeLeavesRecordUntouched)
{
    const std::string cff = Font({{"name", NameTable(kUsualOrder)}}, "OTTO");
    // The last input has a valid version number but stops after 5 of the 12 header bytes.
    const std::string inputs[] = {cff, "", std::string("\0\1\0\0\0", 5)};
    for (const std::string& bytes : inputs) {
        Read read = ReadBytes(bytes);
        EXPECT_EQ(read.result, 0);
        EXPECT_TRUE(IsMarked(read.names));
    }
    FontNames names = Marked();
    EXPECT_EQ(ReadFontNames("/nonexistent/Fragora.ttf", names), 0);
    EXPECT_TRUE(IsMarked(names));
}

// Offsets and lengths that point outside the file or beyond the work area are never
// followed; a later entry that fits is still read.
TEST(FontNames, EntriesOutsideTheFileAreSkipped)
{
    // A 5000-byte name is skipped outright, whereas the 2000-byte one in the cases above is
    // accepted and cut to 1023.
    std::string table = NameTable({{1, 1, std::string(5000, 'H')}, {1, 1, "Fits"}});
    Read oversized = ReadBytes(Font({{"name", table}}));
    EXPECT_EQ(oversized.result, 1);
    EXPECT_STREQ(oversized.names.szFamily, "Fits");

    std::string whole = Font({{"name", NameTable(kUsualOrder)}});
    // Tries every truncated length from 0 up. The results are not compared; the reader just has to
    // return.
    for (size_t cut = 0; cut < whole.size(); ++cut) ReadBytes(whole.substr(0, cut));

    std::string farTable = Font({{"name", ""}});
    // Byte 20 is the table's offset field: 12 of header, 4 of tag and 4 of checksum come before
    // it.
    farTable.replace(20, 4, U32(0xfffffff0));
    EXPECT_EQ(ReadBytes(farTable).result, 0);

    std::string manyTables = Font({});
    manyTables.replace(4, 2, U16(0xffff));
    EXPECT_EQ(ReadBytes(manyTables).result, 0);

    std::string manyRecords = Font({{"name", NameTable({{1, 1, "R"}})}});
    // The record count is 2 bytes into the name table, which starts at 28. The table now claims
    // 65535 records, yet the real first one must still be found.
    manyRecords.replace(28 + 2, 2, U16(0xffff));
    Read read = ReadBytes(manyRecords);
    EXPECT_EQ(read.result, 1);
    EXPECT_STREQ(read.names.szFamily, "R");
}

// Needs DejaVuSans.ttf somewhere below /usr/share/fonts; without it the final check fails, so the
// loop cannot pass by finding nothing.
TEST(FontNames, InstalledFontsDoNotUpsetTheReader)
{
    bool sawDejaVu = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts")) {
        if (entry.path().extension() != ".ttf") continue;
        FontNames names = Marked();
        int result = ReadFontNames(entry.path().c_str(), names);
        if (entry.path().filename() == "DejaVuSans.ttf") {
            EXPECT_EQ(result, 1);
            EXPECT_STREQ(names.szFaceName, "DejaVu Sans");
            sawDejaVu = true;
        }
    }
    EXPECT_TRUE(sawDejaVu);
}

}  // namespace
