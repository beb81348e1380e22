#include "platform/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
// NOTE: closing any descriptor of a file drops every classic POSIX lock that this process
// holds on it, also those a database engine in this process took through descriptors of
// its own. The descriptors opened here for locking are therefore never closed; there is
// one per file, and the process's end releases it with its lock.
std::map<std::string, int> g_descriptors;

int DescriptorFor(const std::string& path)
{
    const auto found = g_descriptors.find(path);
    if (found != g_descriptors.end()) return found->second;
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) g_descriptors[path] = fd;
    return fd;
}

bool SetLock(int fd, short type, std::uint64_t offset)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

FileLockResult TryLockFileByte(const std::string& path, std::uint64_t offset)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    const int fd = DescriptorFor(path);
    if (fd < 0) return FileLockResult::Unavailable;
    if (SetLock(fd, F_WRLCK, offset)) return FileLockResult::Locked;
    return errno == EAGAIN || errno == EACCES ? FileLockResult::HeldElsewhere
                                              : FileLockResult::Unavailable;
}

void UnlockFileByte(const std::string& path, std::uint64_t offset)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    const auto found = g_descriptors.find(path);
    if (found != g_descriptors.end()) SetLock(found->second, F_UNLCK, offset);
}
