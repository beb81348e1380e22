#include "support/plain_user.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace {

// capset applies to the calling thread alone, which is what a test wants: other threads
// (Qt's, the test runner's) keep theirs.
bool ThreadCapabilities(__user_cap_data_struct* data, bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

PlainUser::PlainUser()
{
    if (!ThreadCapabilities(m_saved, false)) return;
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(reduced, m_saved, sizeof reduced);
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LEASE}) {
        reduced[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    }
    m_bDropped = ThreadCapabilities(reduced, true);
}

PlainUser::~PlainUser()
{
    if (m_bDropped) ThreadCapabilities(m_saved, true);
}
