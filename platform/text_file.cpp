#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/windows_path.h"

namespace {

// Kill logs are read line by line at tens of thousands of lines a second.
constexpr size_t kReadBufferSize = 1 << 20;
// Where no lease can be taken, a file that a program writes to is expected to change
// within this time.
constexpr auto kGrowthWait = std::chrono::milliseconds(200);

// A program that opens a leased file for writing makes the kernel signal the lease holder,
// by default with SIGIO, whose default action ends the process. The lease is given up when
// the file is closed; the signal itself carries nothing the reader needs.
void IgnoreLeaseBreakSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGIO, SIG_IGN);
    });
}

struct SizeAndTime {
    off_t size = 0;
    timespec modified{};
    bool operator==(const SizeAndTime& other) const
    {
        return size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

bool ReadSizeAndTime(int fd, SizeAndTime& result)
{
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    result.size = info.st_size;
    result.modified = info.st_mtim;
    return true;
}

}  // namespace

bool CStdioFile::Open(const CString& path)
{
    Close();
    m_fd = open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) return false;
    m_buffer = std::make_unique<char[]>(kReadBufferSize);
    return true;
}

bool CStdioFile::IsBeingWritten()
{
    if (m_fd < 0) return false;
    IgnoreLeaseBreakSignal();
    // A read lease is refused while any process has the file open for writing.
    if (fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0) return false;
    if (errno == EAGAIN || errno == EBUSY) return true;
    // NOTE: leases need the file's owner (or CAP_LEASE) and a local file system; elsewhere
    // a file that changes while we wait is taken for one being written.
    SizeAndTime before, after;
    if (!ReadSizeAndTime(m_fd, before)) return false;
    std::this_thread::sleep_for(kGrowthWait);
    return !ReadSizeAndTime(m_fd, after) || !(before == after);
}

bool CStdioFile::FillBuffer()
{
    if (m_begin < m_end) return true;
    m_begin = m_end = 0;
    for (;;) {
        const ssize_t count = read(m_fd, m_buffer.get(), kReadBufferSize);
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
    if (ended && length == text.size() && !text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > maxLength) text.resize(maxLength);
    line = CString(std::move(text));
    return true;
}

size_t CStdioFile::Read(void* buffer, size_t count)
{
    if (m_fd < 0 || !FillBuffer()) return 0;
    const size_t taken = std::min(count, m_end - m_begin);
    std::memcpy(buffer, m_buffer.get() + m_begin, taken);
    m_begin += taken;
    return taken;
}

bool CStdioFile::SeekToBegin()
{
    m_begin = m_end = 0;
    return m_fd >= 0 && lseek(m_fd, 0, SEEK_SET) == 0;
}

void CStdioFile::Close()
{
    // Closing gives up a lease as well.
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_buffer.reset();
    m_begin = m_end = 0;
}
