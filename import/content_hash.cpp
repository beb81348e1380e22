#include "import/content_hash.h"

#include <cstdint>

#include "platform/mapped_file.h"

namespace {
constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
}  // namespace

CString FileContentHash(const CString& path)
{
    std::uint64_t hash = kFnvOffsetBasis;
    CMappedFile file;
    if (file.Open(path)) {
        const unsigned char* bytes = file.Data();
        for (size_t i = 0; i < file.Size(); ++i) {
            hash ^= bytes[i];
            hash *= kFnvPrime;
        }
    }
    return FormatString("%016llx", static_cast<unsigned long long>(hash));
}
