/*
 * Reads a file through one 1 MiB buffer, so that lines and raw bytes can be taken in turn from the
 * same position. ReadString and Read consume the unread window of the buffer and call FillBuffer
 * when it is empty, which also applies the limit. Seek and Close discard the window. Size and
 * EndOfLastLine ask the descriptor directly and leave the reading position alone.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/windows_path.h"

namespace {

// Kill logs are read line by line at tens of thousands of lines a second.
constexpr size_t kReadBufferSize = 1 << 20;

}  // namespace

bool CStdioFile::Open(const CString& path)
{
    // Also empties the window and resets the offsets of an earlier file; after a failed open the
    // object stays closed.
    Close();
    m_fd = open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) return false;
    m_bufferStart = 0;
    m_limit = UINT64_MAX;
    m_buffer = std::make_unique<char[]>(kReadBufferSize);
    return true;
}

bool CStdioFile::FillBuffer()
{
    if (m_begin < m_end) return true;
    // Moves the offset past the used-up window: after 1000 bytes are consumed, m_bufferStart goes
    // from 0 to 1000 while m_begin drops to 0, so Position() still says 1000.
    m_bufferStart += m_end;
    m_begin = m_end = 0;
    if (m_bufferStart >= m_limit) return false;
    const size_t wanted =
        static_cast<size_t>(std::min<std::uint64_t>(kReadBufferSize, m_limit - m_bufferStart));
    for (;;) {
        const ssize_t count = read(m_fd, m_buffer.get(), wanted);
        // A signal interrupted the read before any byte arrived, so it is tried again.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        m_end = static_cast<size_t>(count);
        return true;
    }
}

bool CStdioFile::ReadString(CString& line, size_t maxLength)
{
    line.Empty();
    if (m_fd < 0) return false;
    // One byte beyond the limit is kept for a moment: it may be the carriage return that
    // belongs to the line break rather than to the line.
    const size_t keep = maxLength == SIZE_MAX ? SIZE_MAX : maxLength + 1;
    std::string text;
    size_t length = 0;  // bytes of the line, also those not kept
    // Tells an empty line from the end of the file: a lone line feed sets this and returns true
    // with an empty line.
    bool any = false;
    bool ended = false;
    while (!ended && FillBuffer()) {
        any = true;
        const char* begin = m_buffer.get() + m_begin;
        const size_t available = m_end - m_begin;
        const void* feed = std::memchr(begin, '\n', available);
        const size_t count =
            feed ? static_cast<size_t>(static_cast<const char*>(feed) - begin) : available;
        if (text.size() < keep) text.append(begin, std::min(count, keep - text.size()));
        length += count;
        m_begin += count;
        if (feed) {
            ++m_begin;
            ended = true;
        }
    }
    if (!any) return false;
    // Equal lengths mean that nothing was cut, so the last byte really stands before the line
    // feed. With maxLength 3, "abc\r\n" keeps "abc\r" and drops the return; "abcde\r\n" keeps
    // "abcd" of 6 bytes and is cut to "abc" below.
    if (ended && length == text.size() && !text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > maxLength) text.resize(maxLength);
    line = CString(std::move(text));
    return true;
}

size_t CStdioFile::Read(void* buffer, size_t count)
{
    if (m_fd < 0 || !FillBuffer()) return 0;
    // Hands out no more than the window holds, so a short count does not mean the end of the file.
    const size_t taken = std::min(count, m_end - m_begin);
    std::memcpy(buffer, m_buffer.get() + m_begin, taken);
    m_begin += taken;
    return taken;
}

bool CStdioFile::SeekToBegin()
{
    return Seek(0);
}

bool CStdioFile::Seek(std::uint64_t offset)
{
    // The buffered bytes belong to the old position and must go; the limit stays in force.
    m_begin = m_end = 0;
    m_bufferStart = offset;
    return m_fd >= 0 &&
           lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

std::uint64_t CStdioFile::Size() const
{
    struct stat info;
    if (m_fd < 0 || fstat(m_fd, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::uint64_t CStdioFile::EndOfLastLine() const
{
    // Read backwards in pieces without moving the reading position.
    char piece[4096];
    for (std::uint64_t end = Size(); end > 0;) {
        // A file of 10000 bytes is searched from 5904, then 1808, then 0.
        const std::uint64_t begin = end > sizeof piece ? end - sizeof piece : 0;
        const ssize_t count =
            pread(m_fd, piece, static_cast<size_t>(end - begin), static_cast<off_t>(begin));
        if (count <= 0) return 0;
        for (ssize_t i = count; i > 0; --i) {
            // i is one more than the index of the line feed, so the sum is the offset just after
            // it.
            if (piece[i - 1] == '\n') return begin + static_cast<std::uint64_t>(i);
        }
        end = begin;
    }
    return 0;
}

void CStdioFile::Close()
{
    // Closing gives up a lease as well.
    if (m_fd >= 0) close(m_fd);
    // Back to the state of a new object, so closing twice does no harm.
    m_fd = -1;
    m_buffer.reset();
    m_begin = m_end = 0;
    m_bufferStart = 0;
    m_limit = UINT64_MAX;
}
