// CStdioFile: a text-mode line reader for large files (kill logs).
#pragma once

#include <cstdio>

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
    // break. At the end, or on a read error, returns false with `line` empty.
    bool ReadString(CString& line);
    void Close();

private:
    FILE* m_file = nullptr;
    char* m_buffer = nullptr;  // getline's line buffer, reused across lines
    size_t m_capacity = 0;
};
