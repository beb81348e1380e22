#include "settings/font_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/mapped_file.h"

namespace {

constexpr size_t kFieldSize = sizeof(FontNames::szFamily);
constexpr size_t kWorkAreaSize = 4 * kFieldSize;
constexpr size_t kHeaderSize = 12;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;

// Every offset and length comes from the file; each read checks it against the mapping.
class FontBytes {
public:
    explicit FontBytes(const CMappedFile& file) : m_data(file.Data()), m_size(file.Size()) {}

    bool Fits(uint64_t offset, uint64_t length) const
    {
        // Subtracting instead of adding `offset + length` rules out wrap-around, and the first
        // test keeps the difference from going below zero. With a size of 100, offset 96 and
        // length 4 fit, while length 5 does not.
        return offset <= m_size && length <= m_size - offset;
    }
    // Neither this nor `U16` and `U32` check bounds themselves, so the caller must have tested the
    // bytes with `Fits` first.
    const unsigned char* At(uint64_t offset) const { return m_data + offset; }
    uint16_t U16(uint64_t offset) const
    {
        // The file stores numbers high byte first: the bytes 1 and 2 give 1 * 256 + 2 = 258.
        return static_cast<uint16_t>(m_data[offset] << 8 | m_data[offset + 1]);
    }
    uint32_t U32(uint64_t offset) const
    {
        return static_cast<uint32_t>(U16(offset)) << 16 | U16(offset + 2);
    }

private:
    const unsigned char* m_data;
    size_t m_size;
};

struct Staging {
    char copyright[kFieldSize] = {};
    char trademark[kFieldSize] = {};
    char family[kFieldSize] = {};
    char* ForNameId(uint16_t id)
    {
        switch (id) {
            case 0:
                return copyright;
            case 1:
                return family;
            case 7:
                return trademark;
            default:
                return nullptr;
        }
    }
};

bool IsNameTag(const unsigned char* tag)
{
    static const char kName[] = "name";
    for (int i = 0; i < 4; ++i) {
        unsigned char ch = tag[i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch - 'A' + 'a');
        if (ch != static_cast<unsigned char>(kName[i])) return false;
    }
    return true;
}

// Offset of the first table tagged "name" in any letter case; none when a tag that begins
// with a zero byte or the end of the directory comes first.
std::optional<uint64_t> FindNameTable(const FontBytes& font)
{
    uint16_t tables = font.U16(4);
    for (uint64_t i = 0; i < tables; ++i) {
        uint64_t entry = kHeaderSize + i * kDirectoryEntrySize;
        if (!font.Fits(entry, kDirectoryEntrySize) || *font.At(entry) == 0) break;
        // The table's offset follows the 4-byte tag and the 4-byte checksum in the entry, and
        // counts from the start of the file.
        if (IsNameTag(font.At(entry))) return font.U32(entry + 8);
    }
    return std::nullopt;
}

// The first usable string of each wanted name id wins; strings are taken as bytes.
int ScanNameRecords(const FontBytes& font, std::optional<uint64_t> nameTable, Staging& staging)
{
    if (!nameTable || !font.Fits(*nameTable, kNameHeaderSize)) return 0;
    uint64_t table = *nameTable;
    uint16_t count = font.U16(table + 2);
    uint64_t storage = table + font.U16(table + 4);
    char work[kWorkAreaSize];
    int result = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t record = table + kNameHeaderSize + i * kNameRecordSize;
        if (!font.Fits(record, kNameRecordSize)) break;
        uint16_t id = font.U16(record + 6);
        uint16_t length = font.U16(record + 8);
        // String offsets count from the storage area: with the table at 1000, a storage offset of
        // 30 and a record offset of 5, the text starts at 1035.
        uint64_t text = storage + font.U16(record + 10);
        char* field = staging.ForNameId(id);
        if (field == nullptr || length > kWorkAreaSize || !font.Fits(text, length)) continue;
        // Clearing the area removes the previous record's text, which could otherwise follow a
        // shorter string. It also makes a string of length zero start with a zero byte, so that it
        // is skipped below.
        std::memset(work, 0, sizeof work);
        std::memcpy(work, font.At(text), length);
        // A zero first byte is the high byte of UTF-16 text: not usable as 8-bit text.
        if (work[0] == 0) continue;
        // At most 1023 bytes are copied, so the last byte of the zeroed field remains as
        // terminator.
        if (field[0] == 0) std::copy(work, std::find(work, work + kFieldSize - 1, '\0'), field);
        if (id == 1) result = 1;
    }
    return result;
}

}  // namespace

int ReadFontNames(const CString& path, FontNames& names)
{
    static const unsigned char kTrueTypeVersion[] = {0, 1, 0, 0};
    CMappedFile file;
    if (!file.Open(path)) return 0;
    FontBytes font(file);
    // The size test must come first, since `memcmp` here and `U16(4)` in `FindNameTable` read the
    // header unchecked.
    if (!font.Fits(0, kHeaderSize) || std::memcmp(font.At(0), kTrueTypeVersion, 4) != 0) return 0;

    Staging staging;
    int result = ScanNameRecords(font, FindNameTable(font), staging);
    file.Close();

    std::memset(&names, 0, sizeof names);
    std::memcpy(names.szFaceName, staging.family, kFieldSize);
    std::memcpy(names.szCopyright, staging.copyright, kFieldSize);
    std::memcpy(names.szTrademark, staging.trademark, kFieldSize);
    std::memcpy(names.szFamily, staging.family, kFieldSize);
    return result;
}
