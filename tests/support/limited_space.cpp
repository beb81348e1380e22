#include "support/limited_space.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char kBallast[] = ".ballast";

// The largest regular file below the folder: a file-size limit above it lets every file
// grow by the space wanted.
size_t LargestFile(const std::string& folder)
{
    size_t largest = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) largest = std::max<size_t>(largest, entry.file_size());
    }
    return largest;
}

}  // namespace

LimitedSpace::LimitedSpace(size_t capacity)
{
    const std::string options = "size=" + std::to_string(capacity) + ",mode=0777";
    m_bMounted = mount("fragora-test", path().c_str(), "tmpfs", 0, options.c_str()) == 0;
}

LimitedSpace::~LimitedSpace()
{
    Free();
    if (m_bMounted) umount2(path().c_str(), MNT_DETACH);
}

void LimitedSpace::Exhaust(size_t left)
{
    Free();
    if (!m_bMounted) {
        getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_oldLimit;
        limit.rlim_cur = LargestFile(path()) + left;
        setrlimit(RLIMIT_FSIZE, &limit);
        m_bLimited = true;
        return;
    }
    // Block by block until the file system refuses: what is left then is below one
    // block, and `left` bytes are given back by truncating the ballast.
    std::ofstream ballast(file(kBallast), std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (ballast.write(block.data(), block.size())) ballast.flush();
    ballast.close();
    const auto size = std::filesystem::file_size(file(kBallast));
    std::filesystem::resize_file(file(kBallast), size > left ? size - left : 0);
}

void LimitedSpace::Free()
{
    if (m_bLimited) {
        setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_oldHandler);
        m_bLimited = false;
    }
    std::error_code ignored;
    std::filesystem::remove(file(kBallast), ignored);
}
