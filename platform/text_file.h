// CStdioFile: a text-mode line reader for large files (kill logs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/text_string.h"

class CStdioFile {
public:
    CStdioFile() = default;
    ~CStdioFile() { Close(); }
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens for reading only; other programs may still read the file.
    bool Open(const CString& path);
    // The next line without its line feed and without a carriage return right before it.
    // Lines may be of any length and contain any byte; the last line may lack a line
    // break. Only the first `maxLength` bytes of a longer line are kept (the rest is read
    // past), so memory stays bounded whatever the file holds. At the end, or on a read
    // error, returns false with `line` empty.
    bool ReadString(CString& line, size_t maxLength = SIZE_MAX);
    // Raw bytes from the current position; 0 at the end or on a read error.
    size_t Read(void* buffer, size_t count);
    bool SeekToBegin();
    // Reading goes on from byte `offset` of the file.
    bool Seek(std::uint64_t offset);
    // The byte of the file that the next read begins with.
    std::uint64_t Position() const { return m_bufferStart + m_begin; }
    // The file's size now; 0 when it cannot be told.
    std::uint64_t Size() const;
    // Where the file's last complete line ends now: just after its last line feed (0 when
    // it has none). Bytes after it may be a line still being written.
    std::uint64_t EndOfLastLine() const;
    // Reading ends at byte `end`, as if the file ended there; bytes that grow beyond it
    // are left for a later reading.
    void LimitTo(std::uint64_t end) { m_limit = end; }
    void Close();

private:
    bool FillBuffer();

    int m_fd = -1;
    std::uint64_t m_bufferStart = 0;  // the file offset of m_buffer[0]
    std::uint64_t m_limit = UINT64_MAX;
    std::unique_ptr<char[]> m_buffer;
    size_t m_begin = 0;  // unread bytes are m_buffer[m_begin, m_end)
    size_t m_end = 0;
};
