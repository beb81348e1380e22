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
    // True when another process holds the open file open for writing, so that what is read
    // now may not be all the file will hold. Where the system cannot tell, a file whose size
    // or modification time changes within a short wait counts as being written.
    // While this file stays open after a false answer, a program that opens it for writing
    // waits (for up to the system's lease-break time, 45 s by default) until it is closed.
    bool IsBeingWritten();
    // The next line without its line feed and without a carriage return right before it.
    // Lines may be of any length and contain any byte; the last line may lack a line
    // break. Only the first `maxLength` bytes of a longer line are kept (the rest is read
    // past), so memory stays bounded whatever the file holds. At the end, or on a read
    // error, returns false with `line` empty.
    bool ReadString(CString& line, size_t maxLength = SIZE_MAX);
    // Raw bytes from the current position; 0 at the end or on a read error.
    size_t Read(void* buffer, size_t count);
    bool SeekToBegin();
    void Close();

private:
    bool FillBuffer();

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    size_t m_begin = 0;  // unread bytes are m_buffer[m_begin, m_end)
    size_t m_end = 0;
};
