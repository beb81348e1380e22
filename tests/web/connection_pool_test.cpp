// The server's database connections on the real drivers: read-only whatever the
// statement, bounded, and usable again once a database that was away is back.
#include <gtest/gtest.h>

#include <atomic>

#include "support/test_database.h"
#include "web/connection_pool.h"

namespace {

using namespace std::chrono_literals;

// Gives each test a database of its own holding one kill, so the row counts and refusals below
// start from a known state.
class ConnectionPoolTest : public testing::Test {
protected:
    ConnectionPoolTest() { m_database.InsertKills({{20240301, 100000, "Ann", "Bob", "Gun"}}); }

    // The lambda holds `this`, so a pool built from it must not outlive the fixture. It reads
    // m_reachable on each call: a change of the flag counts from the next opening on, and while it
    // is false Connect is not called.
    ConnectionPool::Opener Opener()
    {
        return [this](CKillDb& db) { return m_reachable && m_database.Connect(db); };
    }

    TestDatabase m_database;
    std::atomic<bool> m_reachable{true};
};

TEST_F(ConnectionPoolTest, TheEngineRefusesEveryWrite)
{
    ConnectionPool pool(Opener(), 1);
    std::string why;
    auto lease = pool.Acquire(1s, why);
    ASSERT_TRUE(lease) << why;
    CKillDb& db = lease->db();
    for (const char* statement :
         {"DELETE FROM kill",
          "INSERT INTO kill (session, kdate, ktime, winner, loser, weapon) "
          "VALUES (1, 20240301, 1, 'x', 'y', 'z')",
          "UPDATE kill_count SET kills=0", "CREATE TABLE intruder (a INTEGER)"}) {
        SCOPED_TRACE(statement);
        EXPECT_FALSE(db.Execute(statement));
        db.CloseCursor();
    }
    // Counted through the fixture and not the leased connection: a DELETE that slipped through
    // would leave 0 rows here, an INSERT 2.
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), 1);
    // The same lease must still read after four refused statements.
    EXPECT_TRUE(db.Execute("SELECT COUNT(*) FROM kill"));
    db.CloseCursor();
}

TEST_F(ConnectionPoolTest, HandsOutNoMoreConnectionsThanItHas)
{
    ConnectionPool pool(Opener(), 2);
    std::string why;
    auto first = pool.Acquire(1s, why);
    auto second = pool.Acquire(1s, why);
    ASSERT_TRUE(first && second) << why;
    EXPECT_NE(&first->db(), &second->db());
    EXPECT_FALSE(pool.Acquire(50ms, why));
    EXPECT_NE(why.find("busy"), std::string::npos) << why;
    // Destroying the lease is what returns its connection; without this the third Acquire would
    // fail like the one before it.
    first.reset();
    // The connection given back is the one handed out again, still open.
    auto third = pool.Acquire(50ms, why);
    ASSERT_TRUE(third) << why;
    EXPECT_TRUE(third->db().Execute("SELECT COUNT(*) FROM kill"));
    third->db().CloseCursor();
}

TEST_F(ConnectionPoolTest, ADatabaseThatIsAwayIsRefusedUntilItIsBack)
{
    // Set before the pool is built, so that no opening can succeed early.
    m_reachable = false;
    ConnectionPool pool(Opener(), 1);
    std::string why;
    EXPECT_FALSE(pool.Acquire(1s, why));
    EXPECT_NE(why.find("cannot be reached"), std::string::npos) << why;
    m_reachable = true;
    auto lease = pool.Acquire(1s, why);
    ASSERT_TRUE(lease) << why;
    EXPECT_TRUE(lease->db().Execute("SELECT COUNT(*) FROM kill"));
    lease->db().CloseCursor();
}

TEST_F(ConnectionPoolTest, ADatabaseWithoutKillTablesIsRefused)
{
    // m_reachable stays true, so the refusal comes from the missing table and not from the flag.
    m_database.Exec("DROP TABLE weapon_count");
    ConnectionPool pool(Opener(), 1);
    std::string why;
    EXPECT_FALSE(pool.Acquire(1s, why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
