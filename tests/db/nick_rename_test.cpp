/*
 * Checks RenameNick against a small set of kills held in a test database. Each test starts from
 * the same kills, calls RenameNick, then reads the kill table back as sorted text lines and
 * compares it with lines worked out in C++. The kept counts are checked by ExpectCountsMatchKills,
 * and by comparing snapshots taken before and after where nothing may change. A parameterized test
 * covers the pairs of nicknames; the others cover the spelling shown in the counts and a rename
 * that the database refuses.
 */
#include "db/nick_rename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/kept_counts.h"
#include "support/test_database.h"

namespace {

using Strings = std::vector<std::string>;

// Mixed spellings of one nickname, a kill without a day, suicides, a nickname with a
// quote, a backslash and a Latin-1 letter, and two players (Raven, Cobra) who killed and
// were killed by the same players on the same days.
const std::vector<TestKill> kKills = {
    {20080101, 0, "Major", "Cobra", "Ak-74"},    {20080101, 1, "major", "Raven", "Ak-74"},
    {20080101, 2, "Cobra", "Major", "M79"},      {20080102, 0, "Major", "Major", "Grenade"},
    {20080102, 1, "Raven", "MAJOR", "Knife"},    {20080102, 2, "Cobra", "Raven", "Knife"},
    {20080102, 3, "O'Ne\\il", "Cobra", "Ak-74"}, {20080102, 4, "Cobra", "O'Ne\\il", "M79"},
    {20080102, 5, "Raven", "O'Ne\\il", "Knife"}, {20080103, 0, "Raven", "Raven", "M79"},
};

bool SameNick(std::string a, std::string b)
{
    // The parameters are copies, so lowering them in place leaves the caller's strings alone. Only
    // A-Z is folded; bytes of Latin-1 letters must match exactly.
    for (std::string* text : {&a, &b})
        std::transform(text->begin(), text->end(), text->begin(),
                       [](char ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; });
    return a == b;
}

// Every row of every kept count, as comparable lines.
Strings CountRows(const TestDatabase& database)
{
    Strings rows;
    // The lines of victim_day_count and killer_day_count have the same form, so 'v' and 'k' mark
    // which of the two tables a line came from.
    for (const char* query :
         {"SELECT winner || '>' || loser || ':' || weapon || '=' || kills FROM kill_count",
          "SELECT weapon || '=' || kills || '/' || suicides FROM weapon_count",
          "SELECT winner || '@' || kdate || ':' || weapon || '=' || kills || '/' || suicides "
          "FROM winner_day_count",
          "SELECT loser || '@' || kdate || ':' || weapon || '=' || kills || '/' || suicides "
          "FROM loser_day_count",
          "SELECT kdate || ':' || weapon || '=' || kills || '/' || suicides FROM weapon_day_count",
          "SELECT 'v' || winner || '>' || loser || '@' || kdate || '=' || kills FROM "
          "victim_day_count",
          "SELECT 'k' || winner || '>' || loser || '@' || kdate || '=' || kills FROM "
          "killer_day_count"}) {
        const Strings lines = database.QueryColumn(query);
        rows.insert(rows.end(), lines.begin(), lines.end());
    }
    // Sorted here by bytes, so that two snapshots compare equal whatever order the database
    // returns rows in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

class NickRename : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.Connect(m_db));
        m_database.InsertKills(kKills);
        // The insert names no kdate, which gives the kill without a day. It is the sixth kill
        // holding Major in some letter case.
        m_database.Exec(
            "INSERT INTO kill (winner, loser, weapon) VALUES ('Major', 'Raven', 'Knife')");
    }

    // Every kill as winner>loser@day.
    Strings Kills() const
    {
        // Joining a null kdate with || would make the whole line null, so a kill without a day is
        // shown as @0.
        Strings kills = m_database.QueryColumn(
            "SELECT winner || '>' || loser || '@' || COALESCE(kdate, 0) FROM kill");
        std::sort(kills.begin(), kills.end());
        return kills;
    }

    TestDatabase m_database;
    // Declared after m_database, so it is destroyed before it.
    CKillDb m_db;
};

struct RenameCase {
    const char* what;
    const char* oldNick;
    const char* newNick;
    // Kills expected to be renamed; a suicide holds the nickname twice but counts once.
    long long kills;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RenameCase.
void PrintTo(const RenameCase& c, std::ostream* out)
{
    *out << c.what;
}

class NickRenameCase : public NickRename, public testing::WithParamInterface<RenameCase> {};

// Whatever the two nicknames, the kills hold the new one wherever they held the old one
// (letter case aside), and the kept counts are what counting the kills gives.
TEST_P(NickRenameCase, RenamesEveryKillAndKeepsTheCounts)
{
    const RenameCase& c = GetParam();
    // Any spelling of the old nickname becomes the new one as typed, while other names keep
    // theirs: with Major to Major2, major>Raven becomes Major2>Raven.
    const auto renamed = [&](const CString& nick) {
        return SameNick(nick.str(), c.oldNick) ? std::string(c.newNick) : nick.str();
    };
    Strings expected = {renamed("Major") + ">" + renamed("Raven") + "@0"};
    for (const TestKill& kill : kKills) {
        expected.push_back(renamed(kill.winner) + ">" + renamed(kill.loser) + "@" +
                           std::to_string(kill.kdate));
    }
    std::sort(expected.begin(), expected.end());
    const Strings counts = CountRows(m_database);

    // RenameNick takes the new nickname first, the reverse of the order in RenameCase.
    const NickRenameOutcome outcome = RenameNick(m_db, c.newNick, c.oldNick);
    EXPECT_TRUE(outcome.Renamed());
    EXPECT_EQ(outcome.kills, c.kills);
    EXPECT_EQ(Kills(), expected);
    ExpectCountsMatchKills(m_database, c.what);
    // A nickname without kills still counts as renamed, but must leave every count row as it was.
    if (c.kills == 0) EXPECT_EQ(CountRows(m_database), counts);
}

// In Raven to Cobra, major>Raven joins Major>Cobra on 20080101, and Raven>O'Ne\il joins
// Cobra>O'Ne\il on 20080102, so each pair has 2 kills on its day. Cobra>Raven and Raven>Raven both
// become suicides of Cobra.
INSTANTIATE_TEST_SUITE_P(
    Nicknames, NickRenameCase,
    testing::Values(RenameCase{"to a new nickname", "Major", "Major2", 6},
                    RenameCase{"onto one with kills, theirs between them becoming suicides",
                               "major", "Cobra", 6},
                    RenameCase{"onto one whose counts it adds to, as killer and as victim", "Raven",
                               "Cobra", 6},
                    RenameCase{"with a quote, a backslash and a Latin-1 letter", "O'Ne\\il",
                               "D'Arcy \xC9t\xE9\\", 3},
                    RenameCase{"in letter case only", "major", "MAJOR", 6},
                    RenameCase{"of a nickname no kill holds", "Nobody", "Raven", 0}));

// The counts of the new nickname show it as typed, as killer and as victim.
TEST_F(NickRename, CountsTakeTheNewSpelling)
{
    ASSERT_TRUE(RenameNick(m_db, "MAJOR", "major").Renamed());
    // The lower-case 'major' finds rows spelled MAJOR because these columns compare without letter
    // case, yet the result shows the stored spelling.
    for (const char* query : {"SELECT DISTINCT winner FROM kill_count WHERE winner='major'",
                              "SELECT DISTINCT loser FROM kill_count WHERE loser='major'",
                              "SELECT DISTINCT winner FROM winner_day_count WHERE winner='major'",
                              "SELECT DISTINCT loser FROM loser_day_count WHERE loser='major'",
                              "SELECT DISTINCT winner FROM victim_day_count WHERE winner='major'",
                              "SELECT DISTINCT loser FROM victim_day_count WHERE loser='major'",
                              "SELECT DISTINCT winner FROM killer_day_count WHERE winner='major'",
                              "SELECT DISTINCT loser FROM killer_day_count WHERE loser='major'"}) {
        EXPECT_EQ(m_database.QueryColumn(query), Strings{"MAJOR"}) << query;
    }
}

// A rename the database refuses halfway, as killer or as victim, changes neither the
// kills nor any count, and is told once.
TEST_F(NickRename, AFailureHalfwayChangesNothing)
{
    // One snapshot serves both rounds, since neither refused rename may change anything.
    const Strings kills = Kills(), counts = CountRows(m_database);
    // The first condition refuses an update that changes the killer, the second one that changes
    // the victim.
    for (const char* refused : {"OLD.winner <> NEW.winner", "OLD.loser <> NEW.loser"}) {
        SCOPED_TRACE(refused);
        m_database.RefuseUpdates("kill", refused);
        const NickRenameOutcome outcome = RenameNick(m_db, "Cobra", "Major");
        EXPECT_FALSE(outcome.Renamed());
        EXPECT_FALSE(outcome.failures.empty());
        EXPECT_EQ(Kills(), kills);
        EXPECT_EQ(CountRows(m_database), counts);
        ExpectCountsMatchKills(m_database, refused);
        // The refusal must go before the next round, which has its own condition, and before the
        // last rename, which has to succeed. CASCADE also drops the trigger that depends on the
        // function.
        m_database.Exec(TestDatabase::Engine() == SqlEngine::SQLite
                            ? "DROP TRIGGER refuse_update_kill"
                            : "DROP FUNCTION refuse_update_kill CASCADE");
    }
    // The database is usable again.
    EXPECT_TRUE(RenameNick(m_db, "Cobra", "Major").Renamed());
    ExpectCountsMatchKills(m_database, "a rename after the failures");
}

}  // namespace
