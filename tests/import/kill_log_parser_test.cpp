/*
 * Feeds kill logs, byte for byte, to ParseKillLog and checks which records reach the store
 * callback and which session start and end come back. Most tests go through Parse, which writes
 * the bytes to a temporary file, runs the parser and returns each record as one line of text to
 * compare. Other tests swap in their own callback: one inserts into a real database, one compares
 * with a generator's expected kills, and one reads the same log in two pieces with a resume offset
 * passed between them. ExpectStorable holds the rules that must survive random input.
 */
#include "import/kill_log_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "db/kill_statements.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"

namespace {

// Outcome of one parse: the parser's return value, its session data, and what the callback
// accepted in order of arrival. The records stay filled when ok is false, so tests can check what
// was stored before a failure.
struct Parsed {
    bool ok = false;
    KillLogSession session;
    std::vector<std::string> records;  // "date time|killer|victim|weapon"
};

// Parses `bytes` from a real file; the store step fails on the record numbered `failAt`.
Parsed Parse(const std::string& bytes, const CString& nick = "Major", int join = 1, int failAt = -1)
{
    // Declared before the file so that it is destroyed after it: the file object is gone before
    // its directory object is.
    TempDir dir;
    CStdioFile file;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only in
    // functions returning void.
    EXPECT_TRUE(file.Open(dir.write("KillLog-1.txt", bytes).c_str()));
    Parsed result;
    auto store = [&](const KillRecord& r) {
        // The count of records kept so far is the zero-based index of the incoming one, so failAt
        // 2 refuses the third record. The default -1 equals no size, so nothing is refused.
        if (static_cast<int>(result.records.size()) == failAt) return false;
        result.records.push_back((r.strDate + " " + r.strTime + "|" + r.strKiller + "|" +
                                  r.strVictim + "|" + r.strWeapon)
                                     .str());
        return true;
    };
    result.ok = ParseKillLog(file, nick, join, store, result.session);
    return result;
}

// The header's midnight differs from the time of most records, so a session start taken from a
// record instead of the header shows up as a wrong value.
const std::string kHead = "08-01-01 00:00:00\r\n";
std::string Record(const std::string& stamp, const std::string& killer, const std::string& victim,
                   const std::string& weapon)
{
    // A stamp such as "08-01-01 10:00:00" has 17 characters, which with the four of "--- " gives
    // the 21 that a separator line needs. Records that lack a line are spelled out by hand in the
    // tests instead.
    return "--- " + stamp + "\r\n" + killer + "\r\n" + victim + "\r\n" + weapon + "\r\n";
}

// One log with the records it must store, written as Parse formats them, and the session end it
// must report. Empty toDate and toTime mean that no separator with a usable stamp was read.
struct Case {
    const char* name;
    std::string log;
    std::vector<std::string> stored;
    const char* toDate;
    const char* toTime;
};

// Each row runs with Parse's defaults, so joining is on with the nickname "Major". The session end
// follows separators, not stored records: in the row ending after a killer line it is 100005,
// though the last stored record is from 100000. A separator found where a name or weapon belongs
// costs the record being read, and the latest one found begins the next.
TEST(KillLogParser, TableOfLogs)
{
    // Six characters over the 64 that a stored text may have, so the row using it shows the cut.
    const std::string longName(70, 'n');
    // The two leading blanks show that trimming comes before the cut: the row expects 64 times
    // 'w', while cutting first would leave only 62.
    const std::string longWeapon = "  " + std::string(5000, 'w');
    const Case cases[] = {
        {"empty file", "", {}, "", ""},
        {"header only", "07-09-24 20:16:03", {}, "", ""},
        {"separator as first line: a log emptied while the game wrote it, no header",
         "--- 07-09-24 20:16:03\r\nA\r\nB\r\nM79\r\n",
         {"20070924 201603|A|B|M79"},
         "20070924",
         "201603"},
        {"two records, midnight keeps its zeros as text",
         kHead + Record("08-01-01 00:00:00", "A", "B", "M79") +
             Record("07-09-24 20:16:03", "B", "B", "LAW"),
         {"20080101 000000|A|B|M79", "20070924 201603|B|B|LAW"},
         "20070924",
         "201603"},
        {"LF line ends, last line without break",
         "08-01-01 00:00:00\n--- 08-01-02 08:05:09\nA\nB\nM79",
         {"20080102 080509|A|B|M79"},
         "20080102",
         "080509"},
        {"empty line between records ends the file",
         kHead + Record("08-01-01 10:00:00", "A", "B", "M79") + "\r\n" +
             Record("08-01-01 10:00:01", "A", "B", "M79"),
         {"20080101 100000|A|B|M79"},
         "20080101",
         "100000"},
        {"foreign line where a separator belongs ends the file",
         kHead + Record("08-01-01 10:00:00", "A", "B", "M79") + " --- 08-01-01 10:00:01\r\n" +
             Record("08-01-01 10:00:02", "A", "B", "M79"),
         {"20080101 100000|A|B|M79"},
         "20080101",
         "100000"},
        {"Selfkill is never stored, selfkill is",
         kHead + Record("08-01-01 10:00:00", "A", "A", "Selfkill") +
             Record("08-01-01 10:00:01", "A", "A", " \tSelfkill ") +
             Record("08-01-01 10:00:02", "A", "A", "selfkill"),
         {"20080101 100002|A|A|selfkill"},
         "20080101",
         "100002"},
        {"cleaning of nicknames and weapons",
         kHead + Record("08-01-01 10:00:00", "| O'Neil|x |", longName, longWeapon) +
             Record("08-01-01 10:00:01", "A", "B", " Gun's |x| "),
         {"20080101 100000|ONeilx|" + longName.substr(0, 64) + "|" + std::string(64, 'w'),
          "20080101 100001|A|B|Gun's |x|"},
         "20080101",
         "100001"},
        {"nicknames beginning with the default one are joined",
         kHead + Record("08-01-01 10:00:00", "Major(2)", "Major", "M79") +
             Record("08-01-01 10:00:01", "major", "TheMajor", "M79") +
             Record("08-01-01 10:00:02", "Majo", "Major2", "M79"),
         {"20080101 100000|Major|Major|M79", "20080101 100001|major|TheMajor|M79",
          "20080101 100002|Majo|Major|M79"},
         "20080101",
         "100002"},
        {"non-digit date: record lost, and its stamp ends no session",
         kHead + Record("08-01-01 10:00:00", "A", "B", "M79") +
             Record("08-1x-01 11:00:00", "A", "B", "M79"),
         {"20080101 100000|A|B|M79"},
         "20080101",
         "100000"},
        {"time text is not examined by the parser, but ends no session",
         kHead + Record("08-01-01 1a:00:00", "A", "B", "M79"),
         {"20080101 1a0000|A|B|M79"},
         "",
         ""},
        {"file ending after a killer line",
         kHead + Record("08-01-01 10:00:00", "A", "B", "M79") + "--- 08-01-01 10:00:05\r\nA\r\n",
         {"20080101 100000|A|B|M79"},
         "20080101",
         "100005"},
        {"missing weapon line loses only its record",
         kHead + "--- 08-01-01 10:00:00\r\nA\r\nB\r\n" +
             Record("08-01-01 10:00:01", "C", "D", "M79"),
         {"20080101 100001|C|D|M79"},
         "20080101",
         "100001"},
        {"missing victim line: next record out of step, then back in step",
         kHead + "--- 08-01-01 10:00:00\r\nA\r\n" + Record("08-01-01 10:00:01", "B", "C", "M79") +
             Record("08-01-01 10:00:02", "D", "E", "LAW"),
         {"20080101 100002|D|E|LAW"},
         "20080101",
         "100002"},
        {"two separators in one record: the latest starts the next",
         kHead + "--- 08-01-01 10:00:00\r\n--- 08-01-01 10:00:01\r\nB\r\n" +
             Record("08-01-01 10:00:02", "D", "E", "LAW"),
         {"20080101 100002|D|E|LAW"},
         "20080101",
         "100002"},
        {"blank nickname is not stored, parsing goes on",
         kHead + Record("08-01-01 10:00:00", " |' ", "B", "M79") +
             Record("08-01-01 10:00:01", "A", "B", "M79"),
         {"20080101 100001|A|B|M79"},
         "20080101",
         "100001"},
        {"NUL bytes are dropped before any test, high bytes kept",
         kHead + Record("08-01-01 10:00:00", std::string("J\xe4g\0r", 5), "B", "M79") +
             Record("08-01-01 10:00:01", "A", "A", std::string("Selfkill\0", 9)) +
             Record("08-01-01 10:00:02", "A", "B", std::string(70, '\0') + "LAW") +
             // A line of NULs alone is an empty line, which ends the file.
             Record("08-01-01 10:00:03", "A", std::string("\0", 1), "M79") +
             Record("08-01-01 10:00:04", "A", "B", "M79"),
         {"20080101 100000|J\xe4gr|B|M79", "20080101 100002|A|B|LAW"},
         "20080101",
         "100003"},
        {"a huge line is read as its first bytes",
         kHead + Record("08-01-01 10:00:00", std::string(3 << 20, 'k'), "B", "M79") +
             Record("08-01-01 10:00:01", "A", "B", "LAW"),
         {"20080101 100000|" + std::string(64, 'k') + "|B|M79", "20080101 100001|A|B|LAW"},
         "20080101",
         "100001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = Parse(c.log);
        // Lost records, early ends and an empty file all still count as success; what makes a
        // parse fail here is a store callback returning false.
        EXPECT_TRUE(p.ok);
        EXPECT_EQ(p.records, c.stored);
        EXPECT_EQ(p.session.nStored, static_cast<int>(c.stored.size()));
        EXPECT_EQ(p.session.strToDate, c.toDate);
        EXPECT_EQ(p.session.strToTime, c.toTime);
    }
}

// The start is taken from the header by position: eight characters of date, one skipped, eight of
// time, with the punctuation dropped and "20" put in front of the year. Text after that stays in
// strHeader but does not disturb the start. A header cut short gives what is there, so "07-09-2"
// becomes "2007092" with an empty time.
TEST(KillLogParser, HeaderGivesTheSessionStart)
{
    Parsed p =
        Parse("07-09-24 20:16:03 trailing\r\n" + Record("07-09-24 20:17:00", "A", "B", "M79"));
    EXPECT_EQ(p.session.strHeader, "07-09-24 20:16:03 trailing");
    EXPECT_EQ(p.session.strFromDate, "20070924");
    EXPECT_EQ(p.session.strFromTime, "201603");

    Parsed shortHeader = Parse("07-09-2");
    EXPECT_EQ(shortHeader.session.strFromDate, "2007092");
    EXPECT_EQ(shortHeader.session.strFromTime, "");
}

// Joining shortens a nickname that begins with the default one to the default itself, so
// "Major(2)" would become "Major". Either the switch at 0 or an empty default must leave it alone;
// since every name begins with the empty string, an empty default needs its own case.
TEST(KillLogParser, JoiningOnlyWhenSwitchedOnAndNicknameSet)
{
    const std::string log = kHead + Record("08-01-01 10:00:00", "Major(2)", "Major", "M79");
    EXPECT_EQ(Parse(log, "Major", 0).records,
              std::vector<std::string>{"20080101 100000|Major(2)|Major|M79"});
    EXPECT_EQ(Parse(log, "", 1).records,
              std::vector<std::string>{"20080101 100000|Major(2)|Major|M79"});
}

TEST(KillLogParser, FailedStoreEndsTheFile)
{
    std::string log = kHead;
    for (int i = 0; i < 4; ++i)
        log += Record("08-01-01 10:00:0" + std::to_string(i), "A", "B", "M79");
    // The third record, stamped 10:00:02, is refused. It is not counted and the fourth is never
    // offered, yet its separator has already moved the session end to 100002.
    Parsed p = Parse(log, "Major", 1, 2);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.records.size(), 2u);
    EXPECT_EQ(p.session.nStored, 2);
    EXPECT_EQ(p.session.strToTime, "100002");
}

// Only the length of 21 and the four leading characters decide; the stamp itself is not examined,
// so 17 times 'x' passes. The string with a leading blank is also 21 long, so it fails on its
// prefix alone.
TEST(KillLogParser, SeparatorLineNeedsExactLengthAndPrefix)
{
    EXPECT_TRUE(IsSeparatorLine("--- 08-01-01 10:00:00"));
    EXPECT_TRUE(IsSeparatorLine("--- xxxxxxxxxxxxxxxxx"));
    EXPECT_FALSE(IsSeparatorLine("--- 08-01-01 10:00:00 "));
    EXPECT_FALSE(IsSeparatorLine(" --- 08-01-01 10:00:0"));
    EXPECT_FALSE(IsSeparatorLine("---_08-01-01 10:00:00"));
    EXPECT_FALSE(IsSeparatorLine(""));
}

// Takes a record in Parse's format and checks what must hold for any input: a date of digits,
// texts of 1 to 64 characters, no NUL bytes and no "Selfkill". The time is left out because the
// parser passes it on unexamined.
void ExpectStorable(const std::string& record)
{
    size_t bar1 = record.find('|');
    size_t bar2 = record.find('|', bar1 + 1);
    size_t bar3 = record.find('|', bar2 + 1);
    // Ends this helper early, since the substr calls below rely on all three positions being real.
    ASSERT_NE(bar3, std::string::npos) << record;
    std::string date = record.substr(0, 8);
    EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << record;
    std::string killer = record.substr(bar1 + 1, bar2 - bar1 - 1);
    std::string victim = record.substr(bar2 + 1, bar3 - bar2 - 1);
    // Runs to the end of the record rather than to a fourth bar, because weapons may keep bars and
    // quotes, as in "Gun's |x|".
    std::string weapon = record.substr(bar3 + 1);
    for (const std::string& text : {killer, victim, weapon}) {
        EXPECT_FALSE(text.empty()) << record;
        EXPECT_LE(text.size(), 64u) << record;
    }
    EXPECT_EQ(killer.find('\''), std::string::npos) << record;
    EXPECT_EQ(record.find('\0'), std::string::npos) << record;
    EXPECT_NE(weapon, "Selfkill");
}

// Any bytes end the parse; whatever is stored is storable, and a log cut short yields a
// prefix of what the whole log yields (its last record possibly with a shortened weapon).
TEST(KillLogParser, ArbitraryBytesAndTruncations)
{
    // A fixed seed makes the engine give the same numbers on every run, so a failing round can be
    // repeated.
    std::mt19937 random(7);
    const std::string pieces[] = {
        "--- ",     "08-01-01 10:00:00", "\r\n", "\n", "\r", "|", "'", " ", "Major", "M79",
        "Selfkill", std::string(1, '\0')};
    for (int round = 0; round < 300; ++round) {
        std::string soup;
        int count = std::uniform_int_distribution<int>(0, 60)(random);
        for (int i = 0; i < count; ++i) {
            // About one step in four adds a raw byte; the rest add a piece that means something to
            // the parser, because separators and line ends would hardly ever form from random
            // bytes alone.
            if (random() % 4 == 0)
                soup += static_cast<char>(random() % 256);
            else
                soup += pieces[random() % std::size(pieces)];
        }
        Parsed p = Parse(soup);
        for (const std::string& r : p.records) ExpectStorable(r);
    }

    std::string log = kHead;
    for (int i = 0; i < 5; ++i)
        log +=
            Record("08-01-01 10:00:0" + std::to_string(i), "K|" + std::to_string(i), "V", "HK MP5");
    std::vector<std::string> whole = Parse(log).records;
    ASSERT_EQ(whole.size(), 5u);
    for (size_t cut = 0; cut < log.size(); ++cut) {
        std::vector<std::string> part = Parse(log.substr(0, cut)).records;
        ASSERT_LE(part.size(), whole.size());
        // Leaves out the last record, whose weapon may be cut: a log ending in "HK M" stores that
        // as the weapon. Writing i + 1 on the left also keeps an empty part from wrapping around,
        // as size() - 1 would.
        for (size_t i = 0; i + 1 < part.size(); ++i) EXPECT_EQ(part[i], whole[i]) << cut;
        for (const std::string& r : part) ExpectStorable(r);
    }
}

// The edge cases as they end up in a real database through the kill insert statement.
TEST(KillLogParser, StoresCleanedRowsInTheDatabase)
{
    TestDatabase database;
    CKillDb db;
    ASSERT_TRUE(database.Connect(db));
    std::string log = kHead + Record("08-01-01 00:00:00", "O'Neil|x", "Major(2)", "Gun's") +
                      Record("08-01-01 08:05:09", "Major(1)", " Major ", "M79") +
                      Record("08-01-01 08:05:10", "A", "A", "Selfkill") +
                      Record("08-01-01 08:05:11", "A", "A", "LAW") +
                      Record("08-01-01 08:05:1x", "Late", "B", "M79") +
                      Record("08-01-01 08:05:13", "Never", "B", "M79");
    TempDir dir;
    CStdioFile file;
    ASSERT_TRUE(file.Open(dir.write("KillLog-1.txt", log).c_str()));
    auto store = [&](const KillRecord& r) {
        auto sql =
            KillInsertStatement(7, r.strDate, r.strTime, r.strKiller, r.strVictim, r.strWeapon);
        // A missing statement and a failed insert both come back as false, which stops the parse.
        return sql && db.Execute(*sql);
    };
    KillLogSession session;
    EXPECT_FALSE(ParseKillLog(file, "Major", 1, store, session));
    EXPECT_EQ(session.nStored, 3);
    // Times come back without leading zeros: midnight reads as 0 and 08:05:09 as 80509.
    EXPECT_EQ(
        database.QueryColumn("SELECT session || ' ' || kdate || ' ' || ktime || '|' || "
                             "winner || '|' || loser || '|' || weapon FROM kill "
                             "ORDER BY ktime"),
        (std::vector<std::string>{"7 20080101 0|ONeilx|Major|Gun's",
                                  "7 20080101 80509|Major|Major|M79", "7 20080101 80511|A|A|LAW"}));
}

// The generator's expected kills are worked out without this parser; both must agree.
TEST(KillLogParser, AgreesWithTheGeneratedTruth)
{
    TempDir dir;
    GameDirOptions options;
    options.directory = dir.path();
    options.sessions = 4;
    options.recordsPerSession = 60;
    options.demos = 0;
    options.now = 1700000000;
    GameDirSummary summary = GenerateGameDir(options);
    std::vector<ExpectedKill> parsed;
    std::vector<ExpectedSession> sessions;
    // The expected sessions supply the file names and their order, so parsed kills and sessions
    // line up with the expected lists without sorting.
    for (const ExpectedSession& expected : LoadExpectedSessions(summary.sessionsTsv)) {
        CStdioFile file;
        ASSERT_TRUE(file.Open((dir.path() + "/Logs/Kills/" + expected.file).c_str()));
        auto store = [&](const KillRecord& r) {
            // stoi reads base 10, so "080509" becomes 80509 despite its leading zero. It throws on
            // text that does not start with a number, which would fail the test as well.
            parsed.push_back({expected.file, std::stoi(r.strDate.str()), std::stoi(r.strTime.str()),
                              r.strKiller.str(), r.strVictim.str(), r.strWeapon.str()});
            return true;
        };
        KillLogSession s;
        ASSERT_TRUE(ParseKillLog(file, "Major", 1, store, s));
        sessions.push_back({expected.file, std::stoi(s.strFromDate.str()),
                            std::stoi(s.strFromTime.str()), std::stoi(s.strToDate.str()),
                            std::stoi(s.strToTime.str()), s.nStored});
    }
    EXPECT_EQ(sessions, LoadExpectedSessions(summary.sessionsTsv));
    EXPECT_EQ(parsed, LoadExpectedKills(summary.killsTsv));
    EXPECT_EQ(static_cast<long long>(parsed.size()), summary.expectedKills);
}

// A log read in two pieces, the first taken while the game had written only part of it
// (cut anywhere, also inside a line): together the pieces store exactly the records of the
// whole log, none twice, and the session ends where the whole log's does. The log holds
// the records that make reading hard: a suicide, separators met as killer or victim (read
// out of step) and as weapon.
TEST(KillLogParser, ALogReadInPiecesStoresWhatTheWholeLogStores)
{
    const std::string log =
        kHead + Record("08-01-01 00:00:01", "A", "B", "Bow") +
        Record("08-01-01 00:00:02", "A", "A", "Selfkill") + "--- 08-01-01 00:00:03\r\nC\r\n" +
        Record("08-01-01 00:00:04", "D", "E", "LAW") + "--- 08-01-01 00:00:05\r\nF\r\nG\r\n" +
        Record("08-01-01 00:00:06", "H", "I", "M79") +
        Record("08-01-01 00:00:07", "J", "K", "Ak-74");
    const Parsed whole = Parse(log, "", 0);
    ASSERT_FALSE(whole.records.empty());
    TempDir dir;
    const std::string path = dir.file("KillLog-1.txt");
    for (size_t cut = 0; cut <= log.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Shared by both pieces through the callback, so a record stored twice or lost between
        // them makes the final comparison fail.
        std::vector<std::string> records;
        const auto store = [&](const KillRecord& r) {
            records.push_back((r.strDate + " " + r.strTime + "|" + r.strKiller + "|" + r.strVictim +
                               "|" + r.strWeapon)
                                  .str());
            return true;
        };
        KillLogSession first, second;
        KillLogReadOn readOn;
        // Tells the parser that the log may still grow, so the end of this piece is not the end of
        // the log.
        readOn.finished = false;
        {
            // The temporary stream closes at the end of the statement, so the bytes are in the
            // file before it is opened below. Binary mode keeps "\r\n" as two bytes, which
            // resumeAt depends on as a file offset.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << log.substr(0, cut);
            CStdioFile file;
            ASSERT_TRUE(file.Open(path.c_str()));
            // Hides a line cut in the middle; otherwise half a weapon such as "Ak-" could be
            // stored as if it were whole.
            file.LimitTo(file.EndOfLastLine());
            ASSERT_TRUE(ParseKillLog(file, "", 0, store, first, readOn));
        }
        // The longer log begins with the same bytes as the piece, so the offset found in the first
        // pass still points to the same place.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << log;
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        ASSERT_TRUE(file.Seek(readOn.resumeAt));
        // At offset 0 the header is still to be read; at any later offset the first line met is
        // not the header and must not be taken for it.
        readOn.fromStart = readOn.resumeAt == 0;
        readOn.finished = true;
        ASSERT_TRUE(ParseKillLog(file, "", 0, store, second, readOn));
        EXPECT_EQ(records, whole.records);
        // A piece that reads no separator leaves the session's end where it was.
        EXPECT_EQ(second.strToTime.IsEmpty() ? first.strToTime : second.strToTime,
                  whole.session.strToTime);
        // A stored record implies that the first piece got past the header, so its start must be
        // the header's midnight.
        if (first.nStored > 0) EXPECT_EQ(first.strFromTime, "000000");
    }
}

}  // namespace
