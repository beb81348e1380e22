// File permissions as a user meets them, also in a test that runs as root.
//
// Root passes every permission check; a test of a read-only database or an unreadable log
// would prove nothing there. For its lifetime this drops from the calling thread the
// capabilities that override permission bits (and the one that lets it lease any file), so
// that the thread's own calls (and those of the database engine it runs) are refused as a
// user's would be. Nothing changes for a process that holds no such capabilities.
#pragma once

#include <linux/capability.h>

class PlainUser {
public:
    PlainUser();
    ~PlainUser();
    PlainUser(const PlainUser&) = delete;
    PlainUser& operator=(const PlainUser&) = delete;

private:
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3] = {};
    bool m_bDropped = false;
};
