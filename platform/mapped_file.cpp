/*
 * Maps a regular file into memory and owns that mapping until Close, which Open also runs first,
 * so a failed Open leaves the object empty.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/windows_path.h"

bool CMappedFile::Open(const CString& path)
{
    Close();
    const int fd = open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    void* data = MAP_FAILED;
    // mmap refuses a length of 0, so an empty file fails here, as do folders and devices.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        data = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    close(fd);  // the mapping keeps the file
    if (data == MAP_FAILED) return false;
    m_data = static_cast<const unsigned char*>(data);
    m_size = static_cast<size_t>(info.st_size);
    return true;
}

void CMappedFile::Close()
{
    if (m_data) munmap(const_cast<unsigned char*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}
