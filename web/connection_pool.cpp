#include "web/connection_pool.h"

#include "db/kill_schema.h"

namespace {

// A statement that every kill database answers at once: it reads no row.
constexpr const char* kProbe = "SELECT weapon FROM weapon_count WHERE 1=0";
constexpr int kPageCacheMegabytes = 16;

}  // namespace

std::string ReadChangeStamp(CKillDb& db)
{
    std::string stamp;
    if (db.Execute(db.Dialect().ChangeStampStatement()) && db.Fetch()) stamp = db.GetColumn(1);
    db.CloseCursor();
    return stamp;
}

ConnectionPool::Lease::Lease(ConnectionPool* pool, size_t slot, CKillDb* db)
    : m_pool(pool), m_slot(slot), m_db(db)
{
}

ConnectionPool::Lease::Lease(Lease&& other) noexcept
    : m_pool(other.m_pool), m_slot(other.m_slot), m_db(other.m_db), m_changed(other.m_changed)
{
    other.m_pool = nullptr;
}

ConnectionPool::Lease::~Lease()
{
    if (m_pool) m_pool->Release(m_slot);
}

ConnectionPool::ConnectionPool(Opener open, size_t size) : m_open(std::move(open)), m_slots(size)
{
    for (Slot& slot : m_slots) slot.db = std::make_unique<CKillDb>();
}

std::optional<ConnectionPool::Lease> ConnectionPool::Acquire(std::chrono::milliseconds wait,
                                                             std::string& why)
{
    size_t index = 0;
    {
        std::unique_lock lock(m_mutex);
        const auto freeSlot = [&] {
            for (index = 0; index < m_slots.size(); ++index) {
                if (!m_slots[index].busy) return true;
            }
            return false;
        };
        if (!m_freed.wait_for(lock, wait, freeSlot)) {
            why = "the server is busy; try again in a moment";
            return std::nullopt;
        }
        m_slots[index].busy = true;
        if (!m_openedTogether) {
            m_openedTogether = true;
            lock.unlock();
            OpenTheOthers(index);
        }
    }
    // Opening and probing happen outside the lock: they may wait for the database.
    Lease lease(this, index, m_slots[index].db.get());
    if (!MakeReady(m_slots[index], lease.m_changed, why)) return std::nullopt;
    return lease;
}

// Every connection's change stamp is taken before the first answer is computed, so
// that none of them can come later with a stamp taken after a change that the answers
// kept by then do not show. Slots that fail to open now are opened later as a change.
void ConnectionPool::OpenTheOthers(size_t taken)
{
    std::vector<size_t> others;
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (i != taken && !m_slots[i].busy) {
                m_slots[i].busy = true;
                others.push_back(i);
            }
        }
    }
    for (size_t i : others) {
        bool changed = false;
        std::string why;
        MakeReady(m_slots[i], changed, why);
        Release(i);
    }
}

void ConnectionPool::Release(size_t slot)
{
    {
        std::lock_guard lock(m_mutex);
        m_slots[slot].busy = false;
    }
    m_freed.notify_one();
}

bool ConnectionPool::MakeReady(Slot& slot, bool& changed, std::string& why)
{
    CKillDb& db = *slot.db;
    if (slot.open) {
        const bool answers = db.Execute(kProbe);
        db.CloseCursor();
        if (answers) {
            const std::string stamp = ReadChangeStamp(db);
            changed = stamp.empty() || stamp != slot.changeStamp;
            slot.changeStamp = stamp;
            return true;
        }
        // Gone since the last request: opened afresh below, in case it is back.
        db.Close();
        slot.open = false;
    }
    if (!m_open(db)) {
        why = db.LastFailure() == DbFailure::LoginRefused
                  ? "the database server refused the server's login"
                  : "the database cannot be reached";
        db.Close();
        return false;
    }
    // The server only reads, and the engine holds it to that. Several connections live
    // at once, each with a modest page cache: the system's file cache holds the rest.
    bool ready = db.Execute(db.Dialect().ReadOnlySessionStatement());
    db.CloseCursor();
    const CString pageCache = db.Dialect().PageCacheStatement(kPageCacheMegabytes);
    if (ready && !pageCache.IsEmpty()) {
        ready = db.Execute(pageCache);
        db.CloseCursor();
    }
    if (ready && KillTablesNeedUpgrade(db)) {
        why =
            "the database was made by an older Fragora: open it once with fragora or "
            "fragora-stats to bring it up to date";
        ready = false;
    } else if (ready) {
        ready = db.Execute(kProbe);
        db.CloseCursor();
        if (!ready) why = "the database holds no Fragora kill tables";
    } else {
        why = "the database refuses a read-only connection";
    }
    if (!ready) {
        db.Close();
        return false;
    }
    slot.open = true;
    slot.changeStamp = ReadChangeStamp(db);
    changed = true;
    return true;
}
