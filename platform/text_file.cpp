#include "platform/text_file.h"

#include <cstdlib>

#include "platform/windows_path.h"

namespace {
// Kill logs are read line by line at tens of thousands of lines a second.
constexpr size_t kReadBufferSize = 1 << 20;
}  // namespace

bool CStdioFile::Open(const CString& path)
{
    Close();
    m_file = fopen(ResolvePath(path).c_str(), "rbe");
    if (!m_file) return false;
    setvbuf(m_file, nullptr, _IOFBF, kReadBufferSize);
    return true;
}

bool CStdioFile::ReadString(CString& line)
{
    line.Empty();
    if (!m_file) return false;
    const ssize_t length = getline(&m_buffer, &m_capacity, m_file);
    if (length <= 0) return false;
    size_t size = static_cast<size_t>(length);
    if (m_buffer[size - 1] == '\n') {
        --size;
        if (size > 0 && m_buffer[size - 1] == '\r') --size;
    }
    line = CString(std::string_view(m_buffer, size));
    return true;
}

void CStdioFile::Close()
{
    if (m_file) fclose(m_file);
    m_file = nullptr;
    free(m_buffer);
    m_buffer = nullptr;
    m_capacity = 0;
}
