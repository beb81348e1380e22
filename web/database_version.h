// The version of the database that the server's answers show, kept by a thread of its
// own that reads the database's change stamp a few times a second on a connection of
// its own. The version names every answer (its ETag and Last-Modified), so browsers and
// proxies revalidate instead of fetching again, and kept answers are dropped when it
// moves. It is read without touching the database, so a request that can be answered
// from what is kept never waits for a connection, a computation or an import.
#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "web/connection_pool.h"

class DatabaseVersion {
public:
    struct Tag {
        std::string etag;          // quoted, as the header holds it
        std::string lastModified;  // an HTTP date
    };

    // `changed` is called on the watching thread each time the version moves.
    DatabaseVersion(ConnectionPool::Opener open, std::function<void()> changed,
                    std::chrono::milliseconds interval);
    ~DatabaseVersion();
    DatabaseVersion(const DatabaseVersion&) = delete;
    DatabaseVersion& operator=(const DatabaseVersion&) = delete;

    Tag Current() const;

private:
    void Watch();
    // Reads the stamp, reconnecting when needed; empty when the database is away.
    std::string ReadStamp();

    ConnectionPool::Opener m_open;
    std::function<void()> m_changed;
    const std::chrono::milliseconds m_interval;
    // Tells one run of the server from the next: a restart may meet a changed database
    // whose stamp happens to be the one seen before.
    const std::time_t m_started;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopRequested;
    bool m_stopping = false;
    unsigned long long m_generation = 0;
    std::time_t m_since;

    CKillDb m_db;
    bool m_connected = false;
    std::thread m_watcher;
};
