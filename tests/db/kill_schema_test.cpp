#include "db/kill_schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "db/kill_db.h"
#include "db/kill_statements.h"
#include "db/nick_rename.h"
#include "support/kept_counts.h"
#include "support/plain_user.h"
#include "support/test_database.h"

// Names the older schema in the test's name.
void PrintTo(TestDatabase::OlderSchema schema, std::ostream* out)
{
    switch (schema) {
        case TestDatabase::OlderSchema::WithoutKeptCounts:
            *out << "without kept counts";
            break;
        case TestDatabase::OlderSchema::WithoutDayCounts:
            *out << "without day counts";
            break;
        case TestDatabase::OlderSchema::WithoutPairCounts:
            *out << "without counts between two players";
            break;
        case TestDatabase::OlderSchema::WithoutServerBatches:
            *out << "without the import's batches on a server";
            break;
        case TestDatabase::OlderSchema::WithoutRenameMark:
            *out << "without the rename mark";
            break;
    }
}

namespace {

class KeptCounts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_database.Connect(m_db)); }
    void Run(const CString& sql) { ASSERT_TRUE(m_db.Execute(sql)) << sql; }

    TestDatabase m_database;
    CKillDb m_db;
};

// Whoever writes the kills (one row or many per statement, a rename, a
// transaction rolled back), the kept counts stay what counting the kills gives.
TEST_F(KeptCounts, FollowEveryChangeOfTheKills)
{
    for (const char* kill : {"'Major', 'Cobra', 'Ak-74'", "'major', 'cobra', 'ak-74'",
                             "'Major', 'Major', 'M79'", "'Cobra', 'Major', 'Ak-74'"}) {
        Run(CString("INSERT INTO kill (session, kdate, ktime, winner, loser, weapon) VALUES "
                    "(0, 20080101, 0, ") +
            kill + ")");
    }
    // Several rows in one statement, two of them the same combination.
    Run("INSERT INTO kill (session, kdate, ktime, winner, loser, weapon) VALUES "
        "(1, 20080102, 0, 'Raven', 'Cobra', 'Knife'), (1, 20080102, 1, 'Cobra', 'Raven', 'M79'),"
        "(1, 20080102, 2, 'Raven', 'COBRA', 'Knife'), (1, 20080102, 3, 'Raven', 'Raven', 'Knife')");
    // A kill without a day is counted over all time only.
    Run("INSERT INTO kill (winner, loser, weapon) VALUES ('Raven', 'Cobra', 'Knife')");
    ExpectCountsMatchKills(m_database, "inserts");
    EXPECT_EQ(m_database.QueryInt("SELECT kills FROM kill_count WHERE winner='MAJOR' AND "
                                  "loser='COBRA' AND weapon='AK-74'"),
              2);

    Run(RenameWinnerStatement("Cobra", "Major"));  // Cobra now killed himself
    ExpectCountsMatchKills(m_database, "a rename that makes suicides");
    Run(RenameLoserStatement("Cobra", "Major"));
    Run(RenameLoserStatement("Raven", "Cobra"));
    ExpectCountsMatchKills(m_database, "a rename that merges and turns suicides into kills");
    Run("UPDATE kill SET kdate=20080103 WHERE kdate=20080102 AND ktime<2");
    ExpectCountsMatchKills(m_database, "kills moved to another day");
    // A count takes the spelling the rename gives.
    Run(RenameWinnerStatement("RAVEN", "raven"));
    EXPECT_EQ(m_database.QueryColumn("SELECT DISTINCT winner FROM kill_count WHERE winner='raven'"),
              std::vector<std::string>{"RAVEN"});

    ASSERT_TRUE(m_db.BeginTransaction());
    Run(*KillInsertStatement(0, "20080101", "000001", "New", "Cobra", "Ak-74"));
    ASSERT_TRUE(m_db.Rollback());
    ExpectCountsMatchKills(m_database, "a rollback");
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill_count WHERE winner='New'"), 0);
    // Emptied counts go, so the lists do not show a nickname that has no kill left.
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill_count WHERE winner='Major' OR "
                                  "loser='Major'"),
              0);
}

using OlderSchema = TestDatabase::OlderSchema;

// Before the kept counts, with the counts over all time but not per day, with the
// counts per day but not those between two players, a server's with every count but
// without the import's batches (whose counts the trigger would add a second time), and
// one without the rename mark (a server's trigger would count the rename's kills too).
class OlderDatabase : public KeptCounts, public ::testing::WithParamInterface<OlderSchema> {
protected:
    // The test database made again from the older schema, with a few kills.
    void SetUp() override
    {
        KeptCounts::SetUp();
        if (GetParam() == OlderSchema::WithoutServerBatches &&
            TestDatabase::Engine() == SqlEngine::SQLite)
            GTEST_SKIP() << "a file database has always had the import's batches";
        m_database.RemakeWithOlderSchema(GetParam());
        m_database.InsertKills({{20080101, 0, "Major", "Cobra", "Ak-74"},
                                {20080101, 1, "major", "Cobra", "Ak-74"},
                                {20080102, 0, "Cobra", "Cobra", "M79"}});
    }
};

TEST_P(OlderDatabase, IsUpgradedOnceWithCountsFromItsKills)
{
    EXPECT_EQ(UpgradeKillTables(m_db), SchemaUpgrade::Upgraded);
    ExpectCountsMatchKills(m_database, "the upgrade");
    EXPECT_EQ(m_database.QueryColumn(WeaponListStatement()),
              (std::vector<std::string>{"Ak-74", "M79"}));
    // The kept counts now follow new kills, and the older indexes are gone.
    m_database.InsertKills({{20080103, 0, "Raven", "Major", "Knife"}});
    ExpectCountsMatchKills(m_database, "an import after the upgrade");
    // A rename moves the counts through the upkeep the upgrade brought.
    EXPECT_TRUE(RenameNick(m_db, "Cobra", "Major").Renamed());
    ExpectCountsMatchKills(m_database, "a rename after the upgrade");
    EXPECT_EQ(m_database.QueryInt("SELECT kills FROM kill_count WHERE winner='Cobra' AND "
                                  "loser='Cobra' AND weapon='Ak-74'"),
              2);
    const CString olderIndex = m_db.Dialect().Engine() == SqlEngine::PostgreSQL
                                   ? "SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE "
                                     "'kill_by_weapon%'"
                                   : "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE "
                                     "'kill_by_weapon%'";
    EXPECT_EQ(m_database.QueryInt(olderIndex), 0);

    EXPECT_EQ(UpgradeKillTables(m_db), SchemaUpgrade::Current);
    ExpectCountsMatchKills(m_database, "a second opening");
}

TEST_P(OlderDatabase, ThatCannotBeWrittenStaysAsItWas)
{
    SKIP_WITHOUT_DATABASE_FILE();
    m_db.Close();
    namespace fs = std::filesystem;
    const fs::perms before = fs::status(m_database.file()).permissions();
    {
        PlainUser plain;
        fs::permissions(m_database.file(), fs::perms::owner_read);
        ASSERT_TRUE(m_database.Connect(m_db));
        EXPECT_EQ(UpgradeKillTables(m_db), SchemaUpgrade::ReadOnly);
        m_db.Close();
        fs::permissions(m_database.file(), before);
    }
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), 3);
    // The newest part of the schema is still missing.
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM sqlite_master WHERE name='nick_rename'"),
              0);
}

// An older file database's batch, counted at its end by the database, read a whole index of
// the kills to find the batch's own; the upgrade brings the count that reads only those.
TEST_F(KeptCounts, ABatchCountedThroughAnIndexIsUpgradedAndStillCounted)
{
    if (TestDatabase::Engine() != SqlEngine::SQLite)
        GTEST_SKIP() << "a server counts its batches by statement triggers";
    CString older;
    for (const CString& statement : ScriptStatements(KillSchemaText(m_db.Dialect()))) {
        if (statement.Find("CREATE TRIGGER import_batch_counted") >= 0) older = statement;
    }
    ASSERT_GT(older.Replace(" NOT INDEXED", ""), 0);
    Run("DROP TRIGGER import_batch_counted");
    Run(older);
    m_database.InsertKills({{20080101, 0, "Major", "Cobra", "Ak-74"}});
    EXPECT_TRUE(KillTablesNeedUpgrade(m_db));
    EXPECT_EQ(UpgradeKillTables(m_db), SchemaUpgrade::Upgraded);
    EXPECT_FALSE(KillTablesNeedUpgrade(m_db));

    // A batch left for the database to count: its kills, and only those, are counted once.
    ASSERT_TRUE(m_db.BeginTransaction());
    Run(OpenImportBatchStatement(m_db.Dialect()));
    Run("INSERT INTO kill (session, kdate, ktime, winner, loser, weapon) VALUES "
        "(1, 20080102, 0, 'Raven', 'Major', 'Knife'), (1, 20080102, 1, 'major', 'Cobra', 'ak-74')");
    Run(CloseImportBatchStatement());
    ASSERT_TRUE(m_db.Commit());
    ExpectCountsMatchKills(m_database, "a batch counted by the database");
    EXPECT_EQ(m_database.QueryInt("SELECT kills FROM kill_count WHERE winner='Major' AND "
                                  "loser='Cobra' AND weapon='Ak-74'"),
              2);
}

// A batch's mark holds the rowid its first kill will get. Past the largest rowid the engine
// hands out rowids at random, so no batch is opened there and every kill is counted as it
// comes.
TEST_F(KeptCounts, ABatchStartsAfterTheLastKillAndNotAtTheLargestRowid)
{
    if (TestDatabase::Engine() != SqlEngine::SQLite)
        GTEST_SKIP() << "a server's batch holds no rowid";
    // Asked on the batch's own connection: the mark is not committed.
    const auto marks = [this](const CString& sql) {
        EXPECT_TRUE(m_db.Execute(sql)) << sql;
        const CString value = m_db.GetColumn(1);
        m_db.CloseCursor();
        return value;
    };
    m_database.InsertKills({{20080101, 0, "Major", "Cobra", "Ak-74"}});
    ASSERT_TRUE(m_db.BeginTransaction());
    Run(OpenImportBatchStatement(m_db.Dialect()));
    EXPECT_EQ(marks("SELECT first_kill FROM import_batch"), marks("SELECT MAX(rowid) + 1 FROM kill"));
    ASSERT_TRUE(m_db.Rollback());

    Run("INSERT INTO kill (rowid, session, kdate, ktime, winner, loser, weapon) VALUES "
        "(9223372036854775807, 1, 20080102, 0, 'Raven', 'Major', 'Knife')");
    ASSERT_TRUE(m_db.BeginTransaction());
    Run(OpenImportBatchStatement(m_db.Dialect()));
    EXPECT_EQ(marks("SELECT COUNT(*) FROM import_batch"), "0");
    Run("INSERT INTO kill (session, kdate, ktime, winner, loser, weapon) VALUES "
        "(1, 20080102, 1, 'Cobra', 'Raven', 'Knife')");
    ASSERT_TRUE(m_db.Commit());
    ExpectCountsMatchKills(m_database, "kills past the largest rowid");
}

INSTANTIATE_TEST_SUITE_P(Schemas, OlderDatabase,
                         ::testing::Values(OlderSchema::WithoutKeptCounts,
                                           OlderSchema::WithoutDayCounts,
                                           OlderSchema::WithoutPairCounts,
                                           OlderSchema::WithoutServerBatches,
                                           OlderSchema::WithoutRenameMark),
                         [](const auto& info) {
                             switch (info.param) {
                                 case OlderSchema::WithoutKeptCounts:
                                     return "WithoutKeptCounts";
                                 case OlderSchema::WithoutDayCounts:
                                     return "WithoutDayCounts";
                                 case OlderSchema::WithoutRenameMark:
                                     return "WithoutRenameMark";
                                 case OlderSchema::WithoutPairCounts:
                                     return "WithoutPairCounts";
                                 default:
                                     return "WithoutServerBatches";
                             }
                         });

}  // namespace
