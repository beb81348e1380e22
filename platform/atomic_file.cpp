#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/windows_path.h"

namespace {

constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path)
{
    const size_t separator = path.find_last_of('/');
    if (separator == std::string::npos) return ".";
    return separator == 0 ? "/" : path.substr(0, separator);
}

std::string NameOf(const std::string& path)
{
    const size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// A link is replaced through its target, so that a settings file kept elsewhere and
// linked into the folder stays where the user put it.
std::string FollowLinks(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return path;  // a dangling link: replace the link
    return resolved;
}

std::string RandomSuffix()
{
    static thread_local std::mt19937 random(std::random_device{}());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
    return suffix;
}

bool SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// A file that exists keeps its permission bits, and its owner where the process may
// set it (only a privileged process may give a file away; the bits hold all the same).
bool TakeOverOwnerAndMode(int fd, const std::string& target)
{
    struct stat old;
    if (stat(target.c_str(), &old) != 0) return true;
    // Owner first: changing it clears set-id bits, which the mode then restores.
    const int ignored = fchown(fd, old.st_uid, old.st_gid);
    (void)ignored;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

bool CAtomicFile::Open(const CString& path)
{
    Discard();
    m_bFailed = false;
    m_target = FollowLinks(ResolvePath(path));
    const std::string stem = FolderOf(m_target) + "/." + NameOf(m_target) + ".";
    for (int attempt = 0; attempt < kNameAttempts && m_fd < 0; ++attempt) {
        const std::string candidate = stem + RandomSuffix() + ".tmp";
        // 0666 under the umask: the bits any new file of the process gets.
        m_fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = candidate;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (m_fd < 0) return false;

    if (!TakeOverOwnerAndMode(m_fd, m_target)) {
        Discard();
        return false;
    }
    return true;
}

bool CAtomicFile::Write(std::string_view bytes)
{
    if (m_fd < 0) m_bFailed = true;
    while (!m_bFailed && !bytes.empty()) {
        const ssize_t written = write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            m_bFailed = true;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return !m_bFailed;
}

bool CAtomicFile::Commit()
{
    if (m_fd < 0 || m_bFailed) {
        Discard();
        return false;
    }
    // The data must be on the disk before the name points at it, or a crash right after
    // the rename could leave an empty file under the old name.
    const bool synced = fsync(m_fd) == 0;
    const bool closed = close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Discard();
        return false;
    }
    m_temporary.clear();
    // The rename itself is on the disk only once the folder is; the new content is in
    // place either way, so a failure here is not a failed write.
    SyncFolder(FolderOf(m_target));
    return true;
}

void CAtomicFile::Discard()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty()) unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool WriteFileAtomically(const CString& path, std::string_view content)
{
    CAtomicFile file;
    return file.Open(path) && file.Write(content) && file.Commit();
}
