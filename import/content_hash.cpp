/*
 * Hashes a file in pieces from where it stands up to a given byte, and leaves it positioned behind
 * the last byte read.
 */
#include "import/content_hash.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr size_t kPieceSize = 1 << 16;
}  // namespace

CString ContentHash(CStdioFile& file, std::uint64_t end)
{
    std::uint64_t hash = kFnvOffsetBasis;
    unsigned char piece[kPieceSize];
    // Each read is capped at what remains before the end; a read that returns nothing stops the
    // loop early.
    for (size_t count; file.Position() < end &&
                       (count = file.Read(piece, static_cast<size_t>(std::min<std::uint64_t>(
                                                     sizeof piece, end - file.Position())))) > 0;) {
        for (size_t i = 0; i < count; ++i) {
            hash ^= piece[i];
            hash *= kFnvPrime;
        }
    }
    return FormatString("%016llx", static_cast<unsigned long long>(hash));
}
