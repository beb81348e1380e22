// Clan tags read from real-looking nicknames, and clans counted from a small database on
// the real driver.
#include "stats/clan_tags.h"
#include "tests/stats/kill_counting.h"

namespace {

// A tag has to lead the nickname, apart from surrounding blanks, and be followed by a name, so
// "[GoR]" alone and "Wolf [RK]" have none. Empty tags, tags with a space and the nine-letter one
// are refused, as is an opening sign without its partner, as in "=Kilo".
TEST(ClanTags, ReadsTheTagsPlayersWriteAndNothingElse)
{
    const struct {
        const char* nick;
        const char* tag;  // nullptr: none
    } cases[] = {
        {"[RK] Wolf", "RK"},      {"[GoR]Viper12", "GoR"}, {"{NoX}Raven", "NoX"},
        {"=SK= Hawk", "SK"},      {"|TnT|Spike", "TnT"},   {"xXx|Ghost", "xXx"},
        {"DoD | Titan7", "DoD"},  {" [EZ] Nova  ", "EZ"},  {"[BOT] Sarge", "BOT"},
        {"Major", nullptr},       {"Major(1)", nullptr},   {"O'Neil", nullptr},
        {"Mr. Pink|x", nullptr},  {"[GoR]", nullptr},      {"[] Wolf", nullptr},
        {"[Too Long] x", nullptr}, {"[ABCDEFGHI]x", nullptr}, {"|", nullptr},
        {"Rock'n'Roll", nullptr}, {"=Kilo", nullptr},      {"Wolf [RK]", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nick);
        const std::optional<CString> tag = ClanTag(c.nick);
        if (c.tag)
            EXPECT_EQ(tag.value_or("(none)"), c.tag);
        else
            EXPECT_FALSE(tag.has_value()) << tag->str();
    }
}

TEST(Clans, GroupPlayersByTagWithTheirTotals)
{
    TestDatabase database;
    // RK gets two kills from Wolf and one from Hawk, and dies once to Raven and once to Major.
    // Hawk's grenade counts as a suicide and as neither kill nor death, so the skill is 3 / (3 +
    // 2) = 60.0. Major has no tag and forms no clan.
    database.InsertKills({{20240301, 120000, "[RK] Wolf", "{NoX}Raven", "Gun"},
                          {20240301, 120100, "[RK] Wolf", "{NoX}Raven", "Gun"},
                          {20240301, 120200, "[rk]Hawk", "Major", "Gun"},
                          {20240301, 120300, "{NoX}Raven", "[rk]Hawk", "Gun"},
                          {20240301, 120400, "[rk]Hawk", "[rk]Hawk", "Grenade"},
                          {20240305, 120000, "Major", "[RK] Wolf", "Gun"}});
    CKillDb db;
    ASSERT_TRUE(database.Connect(db));
    const auto clans = ComputeClans(db, StatisticsFilter{});
    ASSERT_TRUE(clans.has_value());
    ASSERT_EQ(clans->size(), 2u);
    // One clan however its tag is cased, named as its busiest member writes it.
    const ClanRow& rk = clans->front();
    EXPECT_EQ(rk.tag, "RK");
    EXPECT_EQ(rk.members.size(), 2u);
    EXPECT_EQ(rk.kills, 3);
    EXPECT_EQ(rk.deaths, 2);
    EXPECT_EQ(rk.suicides, 1);
    EXPECT_EQ(rk.skill, "60.0");
    const ClanRow& nox = clans->back();
    EXPECT_EQ(nox.tag, "NoX");
    EXPECT_EQ(nox.kills, 1);
    EXPECT_EQ(nox.deaths, 2);

    // A range holds only the clans that played in it.
    StatisticsFilter lastDay;
    // The keys are date and time run together as digits. Only Major's kill of Wolf falls in this
    // range, which leaves RK with one death and drops NoX.
    lastDay.byTime = true;
    lastDay.fromKey = "20240305000000";
    lastDay.toKey = "20240305235900";
    const auto later = ComputeClans(db, lastDay);
    ASSERT_TRUE(later && later->size() == 1u);
    EXPECT_EQ(later->front().tag, "RK");
    EXPECT_EQ(later->front().deaths, 1);
}

}  // namespace
