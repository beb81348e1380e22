// Advisory locks between processes, on one byte of a file that other programs use too.
//
// The lock is an open-file-description lock (F_OFD_SETLK) on a byte past everything the
// file's own users lock, so it never meets their locks. It works across processes and,
// where the file system carries locks (NFS does), across machines; it ends with the
// process that holds it, so a crash never leaves it behind.
#pragma once

#include <cstdint>
#include <string>

enum class FileLockResult {
    Locked,         // this process holds the lock now
    HeldElsewhere,  // another process holds it
    Unavailable,    // the file cannot be opened for writing or does not take locks
};

// Takes the lock on `offset` of the file at the Linux path `path`, without waiting.
FileLockResult TryLockFileByte(const std::string& path, std::uint64_t offset);
// Gives it up again; nothing happens when it is not held.
void UnlockFileByte(const std::string& path, std::uint64_t offset);
