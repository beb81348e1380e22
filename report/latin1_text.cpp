/*
 * Decodes two-byte UTF-8 sequences into single bytes and, at the first sequence that does not fit,
 * gives the whole input back, so a half-converted mix never results.
 */
#include "report/latin1_text.h"

CString Utf8ToLatin1(const std::string& text)
{
    std::string latin1;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            latin1 += text[i];
            continue;
        }
        // Only the two-byte forms of U+0080..U+00FF fit into Latin-1.
        const bool fits = (byte == 0xC2 || byte == 0xC3) && i + 1 < text.size() &&
                          (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (!fits) return text;
        // The bytes C3 A9 give (3 << 6) | 0x29, which is E9.
        latin1 += static_cast<char>(((byte & 0x03) << 6) |
                                    (static_cast<unsigned char>(text[i + 1]) & 0x3F));
        ++i;
    }
    return latin1;
}
