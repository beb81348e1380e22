/*
 * Polls the database's change stamp on a background thread and turns each move into a new tag for
 * Current. The connection belongs to that thread while it runs; the mutex guards the generation,
 * its time and the stop flag.
 */
#include "web/database_version.h"

#include "web/request_text.h"

DatabaseVersion::DatabaseVersion(ConnectionPool::Opener open, std::function<void()> changed,
                                 std::chrono::milliseconds interval)
    : m_open(std::move(open)),
      m_changed(std::move(changed)),
      m_interval(interval),
      m_started(std::time(nullptr)),
      m_since(m_started)
{
    m_watcher = std::thread([this] { Watch(); });
}

DatabaseVersion::~DatabaseVersion()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopRequested.notify_all();
    m_watcher.join();
    // Only after the join, since the watcher uses the connection without the lock.
    m_db.Close();
}

DatabaseVersion::Tag DatabaseVersion::Current() const
{
    std::lock_guard lock(m_mutex);
    // The start time is in hex and the generation in decimal: a start of 255 with generation 3
    // gives "ff-3", quotes included.
    return {FormatString("\"%llx-%llu\"", static_cast<unsigned long long>(m_started), m_generation)
                .str(),
            HttpDate(m_since)};
}

void DatabaseVersion::Watch()
{
    std::string last = ReadStamp();
    std::unique_lock lock(m_mutex);
    while (!m_stopRequested.wait_for(lock, m_interval, [this] { return m_stopping; })) {
        // Released while the database is read, so Current does not wait for it.
        lock.unlock();
        // A database that went away counts as a change, and so does its return (after
        // which a new connection's stamp says nothing about the old one's).
        const std::string stamp = ReadStamp();
        const bool moved = stamp != last;
        last = stamp;
        // Called before the generation moves, so a caller who sees the new tag comes after the
        // callback has finished.
        if (moved) m_changed();
        lock.lock();
        if (moved) {
            ++m_generation;
            m_since = std::time(nullptr);
        }
    }
}

std::string DatabaseVersion::ReadStamp()
{
    if (!m_connected) {
        m_connected = m_open(m_db);
        if (m_connected) {
            m_connected = m_db.Execute(m_db.Dialect().ReadOnlySessionStatement());
            m_db.CloseCursor();
        }
        if (!m_connected) {
            m_db.Close();
            return {};
        }
    }
    const std::string stamp = ReadChangeStamp(m_db);
    if (stamp.empty()) {
        m_db.Close();
        m_connected = false;
    }
    return stamp;
}
