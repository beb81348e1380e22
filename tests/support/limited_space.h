// A real full disk for tests of writes that must fail cleanly.
//
// Where the process may mount (as root), a small tmpfs is mounted at a temporary folder
// and filled with a ballast file; otherwise the folder is an ordinary one and the
// process's file-size limit is lowered instead (with SIGXFSZ ignored, so that a write
// beyond it fails with EFBIG as a full disk fails with ENOSPC). Either way writes into
// the folder that need more than the space left fail, and Free() ends it.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <string>

#include "support/temp_dir.h"

class LimitedSpace {
public:
    // A folder on a file system of `capacity` bytes (rounded to whole pages).
    explicit LimitedSpace(size_t capacity = 4 << 20);
    ~LimitedSpace();
    LimitedSpace(const LimitedSpace&) = delete;
    LimitedSpace& operator=(const LimitedSpace&) = delete;

    const std::string& path() const { return m_folder.path(); }
    std::string file(const std::string& name) const { return m_folder.file(name); }
    // True when a tmpfs is mounted (the space is shared by all files of the folder);
    // false when the file-size limit stands in (each file may grow by `left` alone).
    bool mounted() const { return m_bMounted; }

    // From now on only about `left` more bytes can be written.
    void Exhaust(size_t left);
    // Writes succeed again.
    void Free();

private:
    TempDir m_folder;
    bool m_bMounted = false;
    bool m_bLimited = false;
    struct rlimit m_oldLimit {};
    void (*m_oldHandler)(int) = nullptr;
};
