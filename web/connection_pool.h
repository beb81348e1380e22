// A bounded set of read-only database connections shared by the server's request
// threads: at most `size` connections exist, each used by one request at a time, and
// a request that finds all of them busy waits a bounded time. A connection is opened
// when first needed and checked before each lease, so that a database that went away
// is noticed, and one that came back is used again, without restarting the server.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/kill_db.h"

class ConnectionPool {
public:
    // Opens a connection to the database; false when it cannot.
    using Opener = std::function<bool(CKillDb&)>;

    ConnectionPool(Opener open, size_t size);

    // One connection for one request, given back when the lease ends.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        CKillDb& db() { return *m_db; }
        // Whether the database may have changed since this connection was last leased
        // (always for a connection opened for this lease).
        bool DatabaseChanged() const { return m_changed; }

    private:
        friend class ConnectionPool;
        Lease(ConnectionPool* pool, size_t slot, CKillDb* db);
        ConnectionPool* m_pool;
        size_t m_slot;
        CKillDb* m_db;
        bool m_changed = true;
    };

    // A connection that works, or nothing with the reason in `why`: every connection
    // stayed busy for `wait`, or the database cannot be reached or is not one of ours.
    std::optional<Lease> Acquire(std::chrono::milliseconds wait, std::string& why);

private:
    struct Slot {
        std::unique_ptr<CKillDb> db;
        bool open = false;
        bool busy = false;
        std::string changeStamp;  // as last read on this connection
    };

    void Release(size_t slot);
    void OpenTheOthers(size_t taken);
    // Opens the slot's connection, or checks that its connection still answers;
    // false (and the connection closed) when the database is not usable. Tells whether
    // the database may have changed since the slot's last lease.
    bool MakeReady(Slot& slot, bool& changed, std::string& why);

    Opener m_open;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<Slot> m_slots;
    bool m_openedTogether = false;
};

// The connection's change stamp: it differs from the one read before on the same
// connection when the database may have changed in between. Empty when it cannot be
// read.
std::string ReadChangeStamp(CKillDb& db);
