/*
 * Checks the SQL texts that record kills and sessions, rename nicknames and count weapons, first
 * as strings and then by what they do on a real database. The text tests need no connection: they
 * compare built statements with literals and follow how a time range is split into whole days,
 * read from stored counts, and partial days, counted from the kills. The fixture's tests run
 * statements on one connection and look at the result through the test database's own queries.
 * Many of them ask the same question in two ways, from kept counts and from the kills, and require
 * equal answers.
 */
#include "db/kill_statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "stats/filter_clauses.h"
#include "support/test_database.h"

namespace {

// Both ends are inclusive. The clause compares kdate*1000000+ktime, so a kill on 20080101 at
// 081500 has the key 20080101081500. Its separate bounds on kdate exclude nothing that the key
// bounds would let in.
const CString kTime = TimeRangeClauseText(true, "20100301000000", "20100331235900");

TEST(KillStatements, FixedTexts)
{
    // Each pair holds the built text and the exact text expected. Without a time clause the lists
    // and counts come from kept tables such as kill_count and weapon_count; with one they come
    // from kill itself. The starred calls unwrap an optional, so their number arguments have to be
    // all digits.
    const std::pair<CString, const char*> cases[] = {
        {NextSessionStatement(), "SELECT MAX(id)+1 FROM session"},
        {*KillInsertStatement(3, "20080101", "081500", "Major", "O'Neil", "Ben's"),
         "INSERT INTO kill (session, kdate, ktime, winner, loser, weapon) VALUES (3, 20080101, "
         "081500, 'Major', 'O''Neil', 'Ben''s')"},
        {*SessionInsertStatement(12, "20080101", "000000", "20080102", "235959"),
         "INSERT INTO session (id, from_date, from_time, to_date, to_time) VALUES (12, 20080101, "
         "000000, 20080102, 235959)"},
        {RenameWinnerStatement("Major2", "O'Neil"),
         "UPDATE kill SET winner='Major2' WHERE winner='O''Neil'"},
        {RenameLoserStatement("Major2", "Major"),
         "UPDATE kill SET loser='Major2' WHERE loser='Major'"},
        {LoserListStatement(kTime, NicknameClause(NicknameColumn::Winner, "W")),
         "SELECT loser FROM kill WHERE winner<>loser AND kdate>=20100301 AND kdate<=20100331 AND "
         "(kdate*1000000)+ktime>=20100301000000 AND (kdate*1000000)+ktime<=20100331235900 AND "
         "winner='W' GROUP BY loser ORDER BY loser"},
        {LoserListStatement("", NicknameClause(NicknameColumn::Winner, "W")),
         "SELECT loser FROM kill_count WHERE winner<>loser AND winner='W' GROUP BY loser ORDER "
         "BY loser"},
        {WeaponListStatement(), "SELECT weapon FROM weapon_count ORDER BY weapon"},
        {WeaponCountsStatement(" AND winner='W'", kTime),
         "SELECT weapon, SUM(CASE WHEN winner<>loser THEN 1 ELSE 0 END), SUM(CASE WHEN "
         "winner=loser THEN 1 ELSE 0 END) FROM kill WHERE 1=1 AND winner='W' AND "
         "kdate>=20100301 AND kdate<=20100331 AND (kdate*1000000)+ktime>=20100301000000 AND "
         "(kdate*1000000)+ktime<=20100331235900 GROUP BY weapon"},
        {WeaponCountsStatement("", ""), "SELECT weapon, kills, suicides FROM weapon_count"},
        // Keys that are not plain moments bound no days.
        {TimeRangeClauseText(true, "1", "2"),
         " AND (kdate*1000000)+ktime>=1 AND (kdate*1000000)+ktime<=2"},
        {TimeRangeClauseText(false, "20100301000000", "20100331235900"), ""},
        {NicknameClause(NicknameColumn::Loser, "'"), " AND loser=''''"},
        {NicknameClause(NicknameColumn::Winner, ""), " AND winner=''"},
    };
    // EXPECT rather than ASSERT lets the loop go on, so one run reports every text that differs.
    for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
}

TEST(KillStatements, RangesAreCutAtMidnight)
{
    // The partial days keep the exact moment bounds, since naming the day alone would let in kills
    // of March 1 before 13:27.
    const CString moments =
        " AND (kdate*1000000)+ktime>=20100301132700 AND (kdate*1000000)+ktime<=20100331235900";
    // Starting at 13:27 cuts March 1 and ending at 23:59:00 cuts March 31, which leaves March 2 to
    // 30 as whole days.
    const std::optional<RangeDays> both =
        WholeDaysClauses(true, "20100301132700", "20100331235900");
    // The optional is empty when no day is whole, so it is checked before anything is read through
    // it.
    ASSERT_TRUE(both);
    EXPECT_EQ(both->whole, " AND kdate>=20100302 AND kdate<=20100330");
    EXPECT_EQ(both->part, " AND kdate IN (20100301, 20100331)" + moments);
    // The stored day counts and the single kills of the two cut days are stacked and then summed
    // by weapon. It has to be UNION ALL: two Ak-74 kills on the cut days give two equal rows
    // (Ak-74, 1, 0), which a plain UNION would merge into one.
    EXPECT_EQ(WeaponCountsStatement(" AND winner='W'", *both, DayCounts::Winner),
              "SELECT weapon, SUM(kills), SUM(suicides) FROM (SELECT weapon, kills, suicides FROM "
              "winner_day_count WHERE 1=1 AND winner='W' AND kdate>=20100302 AND kdate<=20100330 "
              "UNION ALL SELECT weapon, CASE WHEN winner<>loser THEN 1 ELSE 0 END, CASE WHEN "
              "winner=loser THEN 1 ELSE 0 END FROM kill WHERE 1=1 AND winner='W' AND kdate IN "
              "(20100301, 20100331)" +
                  moments + ") AS days GROUP BY weapon");

    // A range that begins at midnight holds its first day whole; one that
    // ends at 23:59 holds its last day only in part, as kills come up to 23:59:59.
    const std::optional<RangeDays> fromMidnight =
        WholeDaysClauses(true, "20100301000000", "20100331235900");
    ASSERT_TRUE(fromMidnight);
    EXPECT_EQ(fromMidnight->whole, " AND kdate>=20100301 AND kdate<=20100330");
    // The first 24 characters are exactly the day list; the moment bounds after it are left out of
    // the comparison.
    EXPECT_EQ(fromMidnight->part.Left(24), " AND kdate IN (20100331)");
    // With an empty part there is nothing to count from the kills, so the UNION ALL arm
    // disappears. The outer sum stays, as it adds up the days.
    EXPECT_EQ(WeaponCountsStatement("", {" AND kdate>=1 AND kdate<=2", ""}, DayCounts::Everyone),
              "SELECT weapon, SUM(kills), SUM(suicides) FROM (SELECT weapon, kills, suicides FROM "
              "weapon_day_count WHERE 1=1 AND kdate>=1 AND kdate<=2) AS days GROUP BY weapon");

    // Together with the whole days, these two clauses cover every day once. A kill whose kdate is
    // NULL satisfies none of the three, so it needs separate handling when days are taken away
    // from all time.
    EXPECT_EQ(both->before, " AND kdate<20100302");
    EXPECT_EQ(both->after, " AND kdate>20100330");

    // Read as all time less the days outside when the stored days outside the
    // whole ones are fewer than those inside; never without the stored days.
    const struct {
        const char* from;
        const char* to;
        std::optional<StoredDays> stored;
        // The stored days here are March 1 to 31. From March 15 the whole days are 15 to 30, 16
        // inside against 15 outside, so subtracting wins. From March 16 there are 15 inside and 16
        // outside, so the days are read directly. April has no stored day inside at all.
        bool lessOutside;
    } choices[] = {
        {"20100301132700", "20100331235900", StoredDays{20100301, 20100331}, true},
        {"20100101000000", "20101231235900", StoredDays{20100301, 20100331}, true},
        {"20100310000000", "20100312235900", StoredDays{20100301, 20100331}, false},
        {"20100316000000", "20100331235900", StoredDays{20100301, 20100331}, false},
        {"20100315000000", "20100331235900", StoredDays{20100301, 20100331}, true},
        {"20100401000000", "20100430235900", StoredDays{20100301, 20100331}, false},
        {"20100301132700", "20100331235900", std::nullopt, false},
    };
    for (const auto& choice : choices) {
        // The fourth argument gives the first and last stored day and affects the choice tested
        // here.
        const std::optional<RangeDays> days =
            WholeDaysClauses(true, choice.from, choice.to, choice.stored);
        ASSERT_TRUE(days);
        EXPECT_EQ(days->lessOutside, choice.lessOutside) << choice.from << ".." << choice.to;
    }

    // No day whole: the filter off, a key that is no moment, one day, two days
    // each in part, a range that ends before it begins.
    EXPECT_FALSE(WholeDaysClauses(true, "20100301000000", "0"));
    EXPECT_FALSE(WholeDaysClauses(false, "20100301000000", "20100331235900"));
    EXPECT_FALSE(WholeDaysClauses(true, "20100301000000", "20100301235900"));
    // One minute past midnight is enough to make March 1 partial, and March 2 is cut by its end at
    // 23:59:00. Starting at 000000, March 1 would be whole.
    EXPECT_FALSE(WholeDaysClauses(true, "20100301000100", "20100302235900"));
    EXPECT_FALSE(WholeDaysClauses(true, "20100331000000", "20100301235900"));
}

TEST(KillStatements, NumbersFromLogsMustBeAllDigits)
{
    // Dates and times go into the SQL without quotes, so a value such as 1;DROP would become part
    // of the statement. A letter, an empty text, a blank, a sign and a decimal point are refused
    // in the same way.
    for (const char* bad : {"08a500", "", " 81500", "-1", "1.5", "1;DROP"}) {
        EXPECT_FALSE(KillInsertStatement(0, "20080101", bad, "a", "b", "c")) << bad;
        EXPECT_FALSE(KillInsertStatement(0, bad, "081500", "a", "b", "c")) << bad;
        EXPECT_FALSE(SessionInsertStatement(0, "20080101", "0", "20080101", bad)) << bad;
        EXPECT_FALSE(SessionInsertStatement(0, bad, "0", "20080101", "0")) << bad;
        // A new gatherer for each bad value keeps the count below about these two refusals alone.
        KillRows rows(SqlDialect(), 0);
        EXPECT_FALSE(rows.Add("20080101", bad, "a", "b", "c")) << bad;
        EXPECT_FALSE(rows.Add(bad, "081500", "a", "b", "c")) << bad;
        // A refused kill must leave nothing behind, or it would be written along with the good
        // ones.
        EXPECT_EQ(rows.Count(), 0);
    }
}

class StatementsOnDatabase : public ::testing::Test {
protected:
    // Takes an optional so that a refused statement fails here before it is dereferenced; plain
    // statements convert to it. A failed ASSERT leaves only this helper, and the calling test
    // carries on.
    void Run(const std::optional<CString>& statement)
    {
        ASSERT_TRUE(statement);
        ASSERT_TRUE(m_db.Execute(*statement)) << *statement;
    }
    long long Count(const CString& statement) { return m_database.QueryInt(statement); }
    // Column `column` of the first row of a weapon counting statement, "none" without
    // rows. Without a time range it reads the kept counts, with one the kills, and
    // both must agree: the range of all time stands beside every check.
    CString WeaponCount(const CString& condition, const CString& timeClause = "", int column = 2)
    {
        const CString count = ReadWeaponCount(condition, timeClause, column);
        if (timeClause.IsEmpty()) {
            // A kill without a day is in the kept counts but in no time range, so this comparison
            // holds only while the test stores kills that have a day.
            EXPECT_EQ(count, ReadWeaponCount(condition, kAllTime, column)) << condition;
        }
        return count;
    }
    // Column 1 is the weapon, 2 its kills and 3 its suicides. Only the first row is read and the
    // statement has no ORDER BY, so a check is meaningful only when the matching kills share one
    // weapon.
    CString ReadWeaponCount(const CString& condition, const CString& timeClause, int column)
    {
        EXPECT_TRUE(m_db.Execute(WeaponCountsStatement(condition, timeClause)));
        const CString count = m_db.Fetch() ? CString(m_db.GetColumn(column)) : CString("none");
        m_db.CloseCursor();
        return count;
    }
    // Every row of a statement, its columns joined by blanks, in byte order.
    std::vector<std::string> Rows(const CString& statement)
    {
        std::vector<std::string> rows;
        EXPECT_TRUE(m_db.Execute(statement)) << statement;
        while (m_db.Fetch()) {
            std::string row = m_db.GetColumn(1);
            // Exactly three columns are read, which fits the weapon counting statements; a row
            // looks like "Ak-74 3 0".
            for (int column = 2; column <= 3; ++column)
                row += std::string(" ") + m_db.GetColumn(column);
            rows.push_back(row);
        }
        m_db.CloseCursor();
        // The statements compared may return their rows in different orders, so sorting makes the
        // comparison depend on content alone.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // This has to stay a real range. An empty clause would send both readings to the kept counts,
    // and the cross-check would compare a table with itself.
    const CString kAllTime = TimeRangeClauseText(true, "19000101000000", "29991231235900");

    // Declared before the connection, so the connection is destroyed first, while its database
    // still exists.
    TestDatabase m_database;
    CKillDb m_db;
    void SetUp() override { ASSERT_TRUE(m_database.Connect(m_db)); }
};

TEST_F(StatementsOnDatabase, ApostrophesRoundTripAndCannotAlterStatements)
{
    // The weapon already contains a doubled apostrophe. Its four apostrophes must become eight in
    // the statement for the same four to come back.
    const CString nick = "O'Neil", weapon = "Ben's ''gun'";
    Run(KillInsertStatement(0, "20080101", "000000", nick, "Major", weapon));
    Run(KillInsertStatement(0, "20080101", "000001", "Major", nick, weapon));
    EXPECT_EQ(m_database.QueryColumn("SELECT weapon FROM kill GROUP BY weapon"),
              std::vector<std::string>{weapon.str()});
    EXPECT_EQ(WeaponCount(NicknameClause(NicknameColumn::Winner, nick)), "1");
    // Taken as a nickname this matches nobody. If its apostrophe ended the literal, the OR would
    // match both kills.
    EXPECT_EQ(WeaponCount(NicknameClause(NicknameColumn::Winner, "x' OR '1'='1")), "none");

    Run(RenameWinnerStatement("D'Arcy", nick));
    Run(RenameLoserStatement("D'Arcy", nick));
    // The nickname won one kill and lost the other, and each rename changes one column, so it
    // takes both to reach 2.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kill WHERE winner='D''Arcy' OR loser='D''Arcy'"), 2);
    // A rename that matches no row is a success too.
    Run(RenameWinnerStatement("a", "nobody"));
}

// Kills gathered for one statement are stored as each would be by itself: every byte of
// their texts, whatever the engine's form has to escape, and their numbers as numbers.
TEST_F(StatementsOnDatabase, GatheredKillsKeepEveryByteOfTheirTexts)
{
    std::string high;
    // The counter is an int because a one-byte counter could never pass 0xFF and the loop would
    // not end.
    for (int byte = 0x7F; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
    // These texts hold characters with a meaning in SQL literals, JSON or backslash escapes. The
    // fourth is a literal backslash followed by u0041, which must not come back as the letter A.
    const std::vector<std::string> texts = {
        "O'Neil",
        "say \"hi\"",
        "back\\slash\\",
        "\\u0041\\n",
        "tab\there\x01\x1f",
        "\xE9t\xE9 " + high,
        "\"],[1,2,\"",
        "'); DELETE FROM kill; --",
        "{\"a\":1}",
    };
    KillRows rows(m_db.Dialect(), 7);
    std::vector<std::string> expected;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        // The index wraps round, so each text is a winner once and a loser once, and the weapon
        // joins both.
        const std::string other = texts[(i + 1) % texts.size()];
        ASSERT_TRUE(rows.Add("20080101", i % 2 ? "081500" : "000000", text.c_str(), other.c_str(),
                             (text + other).c_str()));
        // The time 081500 is expected back as 81500 and 000000 as 0, because the column holds
        // numbers.
        expected.push_back("7 20080101 " + std::string(i % 2 ? "81500 " : "0 ") + text + ">" +
                           other + " " + text + other);
    }
    ASSERT_EQ(rows.Count(), static_cast<int>(texts.size()));
    const auto stored = [&] {
        return m_database.QueryColumn(
            "SELECT session || ' ' || kdate || ' ' || ktime || ' ' || winner || '>' || loser || "
            "' ' || weapon FROM kill ORDER BY " +
            TestDatabase::StoredOrder());
    };
    // An index picks out a single gathered kill, counted from 0, and the gatherer still holds all
    // nine afterwards. The table is emptied before they are stored, or the third would be there
    // twice.
    ASSERT_TRUE(m_db.Execute(rows.Statements(2)));
    EXPECT_EQ(stored(), std::vector<std::string>{expected[2]});
    m_database.Exec("DELETE FROM kill");
    ASSERT_TRUE(m_db.Execute(rows.Statements()));
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kill WHERE kdate=20080101 AND ktime IN (0, 81500)"),
              static_cast<long long>(texts.size()));
}

TEST_F(StatementsOnDatabase, SessionNumbersAndTimeKeys)
{
    ASSERT_TRUE(m_db.Execute(NextSessionStatement()));
    // MAX over no rows is NULL, and NULL plus 1 is still NULL, which reads as an empty text. Once
    // session 0 exists the answer is 1.
    EXPECT_STREQ(m_db.GetColumn(1), "");
    ASSERT_TRUE(m_db.CloseCursor());
    Run(SessionInsertStatement(0, "20080101", "000000", "20080101", "081500"));
    ASSERT_TRUE(m_db.Execute(NextSessionStatement()));
    EXPECT_STREQ(m_db.GetColumn(1), "1");
    ASSERT_TRUE(m_db.CloseCursor());

    // Leading zeros vanish; the key holds 14 digits exactly; bounds are inclusive to the minute.
    Run(KillInsertStatement(0, "20070924", "235900", "a", "b", "w"));
    Run(KillInsertStatement(0, "20070924", "235930", "a", "b", "w"));
    Run(KillInsertStatement(0, "20080101", "000000", "a", "b", "w"));
    Run(KillInsertStatement(0, "20080101", "081500", "a", "b", "w"));
    EXPECT_EQ(Count("SELECT MIN(ktime) FROM kill WHERE ktime>0"), 81500);
    const CString upTo = TimeRangeClauseText(true, "20070924000000", "20070924235900");
    // Two kills fall on this day, but the key 20070924235930 lies past the upper bound
    // 20070924235900, so one is counted.
    EXPECT_EQ(WeaponCount("", upTo), "1");
    const CString newYear = TimeRangeClauseText(true, "20080101000000", "20080101000000");
    // Equal ends make a range of a single moment: the midnight kill is in, the one at 08:15 is
    // not.
    EXPECT_EQ(WeaponCount("", newYear), "1");
}

TEST_F(StatementsOnDatabase, NicknamesKeepTheirBytesAndIgnoreOnlyTheCaseOfAToZ)
{
    std::string high;
    for (int byte = 0x80; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
    const CString eight = ("x" + high).c_str();
    Run(KillInsertStatement(0, "20080101", "000000", eight, "Major", "w"));
    Run(KillInsertStatement(0, "20080101", "000001", "MAJOR", "_x", "w"));
    Run(KillInsertStatement(0, "20080101", "000002", "Zed", "major", "W"));
    Run(KillInsertStatement(0, "20080101", "000003", "~t", "\xC9", "w"));
    Run(KillInsertStatement(0, "20080101", "000004", "\xE9", "abc", "w"));
    Run(KillInsertStatement(0, "20080101", "000005", "Major", "major", "w"));  // a suicide

    // Byte order after folding A-Z only: '_' lies before the letters, '~' and
    // every 8-bit byte after them, and É is not é.
    EXPECT_EQ(m_database.QueryColumn(WinnerListStatement("")),
              (std::vector<std::string>{"MAJOR", "x" + high, "Zed", "~t", "\xE9"}));
    // Major and major are one victim; which spelling stands for both is the engine's choice.
    const auto losers = m_database.QueryColumn(LoserListStatement("", ""));
    // Five different spellings of victims fold to four names. The size is asserted because the
    // checks below index into the list.
    ASSERT_EQ(losers.size(), 4u);
    // This order depends on folding to lower case: '_' is 0x5F, below 'a' at 0x61 but above 'A' at
    // 0x41.
    EXPECT_EQ(losers[0], "_x");
    EXPECT_EQ(losers[1], "abc");
    EXPECT_TRUE(losers[2] == "Major" || losers[2] == "major") << losers[2];
    EXPECT_EQ(losers[3], "\xC9");
    EXPECT_EQ(m_database.QueryColumn(WeaponListStatement()).size(), 1u);
    // The 8-bit nickname and Zed each killed a spelling of Major. Major killing major is a
    // suicide, so it appears in column 3 instead.
    EXPECT_EQ(WeaponCount(NicknameClause(NicknameColumn::Loser, "MaJoR")), "2");
    EXPECT_EQ(WeaponCount(NicknameClause(NicknameColumn::Loser, "MaJoR"), "", 3), "1");
    EXPECT_EQ(WeaponCount(NicknameClause(NicknameColumn::Winner, eight)), "1");
    EXPECT_EQ(WeaponCount("", "", 3), "1");
}

// A range's whole days read from the counts per day, or from the counts over all time
// less the days outside them and the kills without a day, give what the kills of the
// range give: a victim or a weapon with kills only outside the range, or only without a
// day, is not there.
TEST_F(StatementsOnDatabase, RangesReadEitherWayCountTheKillsOfTheRange)
{
    std::vector<TestKill> kills = {
        {20100301, 120000, "W", "Early", "Knife"}, {20100305, 120000, "W", "Late", "Bow"},
        {20100304, 235930, "W", "Edge", "Ak-74"},  // after 23:59, the end of some ranges
        {20100303, 100000, "W", "Mid", "M79"},     {20100302, 100000, "Mid", "W", "M79"},
    };
    for (int day = 20100301; day <= 20100305; ++day) {
        kills.push_back({day, 90000, "W", "Both", "Ak-74"});
        kills.push_back({day, 90001, "Both", "W", "Ak-74"});
        kills.push_back({day, 90002, "W", "W", "Grenade"});
    }
    m_database.InsertKills(kills);
    // NoDay appears only in the counts over all time, so it must vanish from every range. The
    // other two rows add to combinations that also have dated kills, so a missed subtraction would
    // show as a count one too high.
    m_database.Exec(
        "INSERT INTO kill (winner, loser, weapon) VALUES ('W', 'NoDay', 'Flame'),"
        " ('W', 'Both', 'Ak-74'), ('W', 'W', 'Grenade'), ('NoDay', 'W', 'Flame')");

    const CString winner = NicknameClause(NicknameColumn::Winner, "W");
    const CString loser = NicknameClause(NicknameColumn::Loser, "W");
    const struct {
        const char* from;
        const char* to;
        // W kills himself every day with the Grenade but is not listed, since a suicide makes no
        // victim.
        std::vector<std::string> victims;
    } ranges[] = {
        {"20100302000000", "20100304235900", {"Both", "Mid"}},  // days missing at both ends
        {"20100301120000", "20100305235900", {"Both", "Early", "Edge", "Late", "Mid"}},
        {"20100301000000", "20100303235900", {"Both", "Early", "Mid"}},  // from the first day
        {"20100228000000", "20100310235900", {"Both", "Early", "Edge", "Late", "Mid"}},
    };
    for (const auto& range : ranges) {
        const CString time = TimeRangeClauseText(true, range.from, range.to);
        std::optional<RangeDays> days = WholeDaysClauses(true, range.from, range.to);
        ASSERT_TRUE(days);
        for (const bool lessOutside : {false, true}) {
            SCOPED_TRACE(std::string(range.from) + ".." + range.to +
                         (lessOutside ? " less outside" : " inside"));
            // Set by hand so that both ways of reading run for every range, whichever one would
            // have been chosen.
            days->lessOutside = lessOutside;
            EXPECT_EQ(m_database.QueryColumn(LoserListStatement(time, winner, days)),
                      range.victims);
            for (const auto& [condition, counts] :
                 {std::pair{winner, DayCounts::Winner}, std::pair{loser, DayCounts::Loser},
                  std::pair{CString(), DayCounts::Everyone}}) {
                // The plain count over the kills is the reference. For W as winner in the first
                // range, Ak-74 has 7 kills over all time; less 4 on March 1, 4 and 5 and 1 without
                // a day, 2 remain for the whole days. March 4 adds the one at 09:00 but not the
                // one at 23:59:30, giving 3.
                EXPECT_EQ(Rows(WeaponCountsStatement(condition, *days, counts)),
                          Rows(WeaponCountsStatement(condition, time)))
                    << condition;
            }
        }
    }
}

}  // namespace
