/*
 * Hashes the program folder into an abstract socket name and lets bind on that name decide who
 * came first. The constructor binds and listens; a later start finds the name in use and can call
 * AskFirstToShow, whose bare connection wakes the first one's notifier. AnswerRequest then checks
 * the caller's user and runs the callback, which needs a running Qt event loop.
 */
#include "platform/single_instance.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// FNV-1a: the same folder gives the same name in every build of the program.
std::uint64_t StableHash(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char byte : text) {
        // The xor before the multiplication is what makes this FNV-1a; the product wraps modulo
        // 2^64 by design.
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string SocketName(const std::string& programFolder)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::weakly_canonical(programFolder, error);
    if (error) folder = std::filesystem::path(programFolder).lexically_normal();
    std::string path = folder.string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The longest name has 8 + 10 + 1 + 16 = 35 characters, which fits here and in sun_path behind
    // its leading zero.
    char name[64];
    std::snprintf(name, sizeof name, "fragora-%u-%016llx", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(StableHash(path)));
    return name;
}

// An abstract address: a leading zero byte, then the name without a terminator.
socklen_t Address(const std::string& name, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // The length must be exact: in an abstract address trailing zero bytes count as part of the
    // name, so bind and connect would otherwise mean different names.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

int NewSocket()
{
    return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

}  // namespace

SingleInstance::SingleInstance(const std::string& programFolder)
    : m_name(SocketName(programFolder))
{
    const int listener = NewSocket();
    if (listener < 0) return;
    sockaddr_un address;
    const socklen_t length = Address(m_name, address);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // Only a taken name means another holder; after other errors this start still counts as
        // the first.
        m_first = errno != EADDRINUSE;
        close(listener);
        return;
    }
    if (listen(listener, 4) != 0) {
        close(listener);
        return;
    }
    m_listener = listener;
    m_notifier = std::make_unique<QSocketNotifier>(listener, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { AnswerRequest(); });
}

SingleInstance::~SingleInstance()
{
    // The notifier watches the descriptor, so it goes before the descriptor is closed.
    m_notifier.reset();
    if (m_listener >= 0) close(m_listener);
}

bool SingleInstance::AskFirstToShow() const
{
    // Blocking, unlike NewSocket: with a full queue connect waits instead of failing at once.
    const int asker = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (asker < 0) return false;
    sockaddr_un address;
    const socklen_t length = Address(m_name, address);
    // Being connected is the whole request.
    const bool reached = connect(asker, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(asker);
    return reached;
}

void SingleInstance::AnswerRequest()
{
    const int caller = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (caller < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel recorded these credentials when the caller connected, so they hold even if it has
    // closed its end since.
    const bool sameUser = getsockopt(caller, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                          peer.uid == getuid();
    close(caller);
    if (sameUser && m_show) m_show();
}
