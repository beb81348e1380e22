// CMappedFile: a whole file mapped read-only into memory.
#pragma once

#include <cstddef>

#include "platform/text_string.h"

class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile() { Close(); }
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // False when the file cannot be opened or mapped; an empty file cannot be mapped.
    bool Open(const CString& path);
    void Close();

    const unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
};
