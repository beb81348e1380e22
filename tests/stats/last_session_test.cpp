/*
 * Checks how the time range of the last session is found in the session table. Rows are written
 * with plain SQL into a test database, and the search runs on a fresh connection. The range must
 * come from the session with the latest start, with its start cut down and its end raised to a
 * whole minute. An empty table must stay distinguishable from a failed read.
 */
#include "stats/last_session.h"

#include <gtest/gtest.h>

#include "db/kill_db.h"
#include "support/test_database.h"

namespace {

class LastSessionTest : public testing::Test {
protected:
    // Dates and times are plain numbers, yyyymmdd and hhmmss, so leading zeros vanish: 1030 is
    // 00:10:30.
    void AddSession(int id, int fromDate, int fromTime, int toDate, int toTime) const
    {
        m_database.Exec(
            FormatString("INSERT INTO session (id, from_date, from_time, to_date, "
                         "to_time) VALUES (%d, %d, %d, %d, %d)",
                         id, fromDate, fromTime, toDate, toTime));
    }
    // Uses EXPECT_TRUE because the ASSERT macros return without a value, which a function with a
    // result cannot do.
    std::optional<SessionRange> Find() const
    {
        CKillDb db;
        EXPECT_TRUE(m_database.Connect(db));
        return FindLastSession(db);
    }
    TestDatabase m_database;
};

TEST_F(LastSessionTest, TheSessionThatBeganLastWidenedToWholeMinutes)
{
    struct Case {
        const char* what;
        int toDate, toTime;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"seconds on both ends", 20240302, 214550, "20240302 200300", "20240302 214600"},
        {"an end on the minute stays", 20240302, 214500, "20240302 200300", "20240302 214500"},
        {"past midnight", 20240303, 1030, "20240302 200300", "20240303 001100"},
        {"the last minute of the day", 20240302, 235930, "20240302 200300", "20240303 000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so the previous case's rows have to go first.
        m_database.Exec("DELETE FROM session");
        // The log imported last is not the one played last; a row without a start tells
        // no time.
        AddSession(1, 20240302, 200317, c.toDate, c.toTime);
        AddSession(2, 20240301, 190000, 20240301, 200000);
        AddSession(3, 20240101, 120000, 20240101, 130000);
        m_database.Exec("INSERT INTO session (id) VALUES (4)");
        const std::optional<SessionRange> range = Find();
        ASSERT_TRUE(range && range->found);
        EXPECT_EQ(range->from.Format("%Y%m%d %H%M%S"), c.from);
        EXPECT_EQ(range->to.Format("%Y%m%d %H%M%S"), c.to);
    }
}

TEST_F(LastSessionTest, NoSessionAndAFailedReadAreTold)
{
    // A read that works but meets no session gives a value with found false.
    const std::optional<SessionRange> none = Find();
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->found);

    // Never connected, so the read fails and the optional itself is empty.
    CKillDb closed;
    EXPECT_FALSE(FindLastSession(closed).has_value());
}

}  // namespace
