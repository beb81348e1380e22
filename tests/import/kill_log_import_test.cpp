#include "import/kill_log_import.h"

#include <gtest/gtest.h>
#include <QProcess>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/kill_statements.h"
#include "support/kept_counts.h"
#include "support/limited_space.h"
#include "support/plain_user.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"

namespace fs = std::filesystem;

namespace {

using Record = std::array<const char*, 3>;  // killer, victim, weapon

// A kill log whose header carries `start` ("hh:mm:ss" on 1 January 2008); the records
// follow one second apart, the seconds counting round the minute.
std::string Log(const std::string& start, const std::vector<Record>& records)
{
    std::string text = "08-01-01 " + start + "\r\n";
    int second = 0;
    for (const Record& r : records) {
        text += "--- 08-01-01 " + start.substr(0, 6) + (second < 10 ? "0" : "") +
                std::to_string(second) + "\r\n" + r[0] + "\r\n" + r[1] + "\r\n" + r[2] + "\r\n";
        second = (second + 1) % 60;
    }
    return text;
}

std::string CancelledMessage(const char* what, const std::string& path)
{
    return std::string("Can't insert ") + what + " to database (File ''" + path +
           "'')\n\nThe import is cancled and the file will be renamed to extension ''.txt_y*''.";
}

class RecordingReporter : public ImportReporter {
public:
    void SetCaption(const CString& caption) override
    {
        events.push_back("caption " + caption.str());
        if (onCaption) onCaption(caption.str());
    }
    void SetPos(int position) override { events.push_back("pos " + std::to_string(position)); }
    void SetRange(short low, short high) override
    {
        events.push_back("range " + std::to_string(low) + ".." + std::to_string(high));
    }
    void StepIt() override { events.push_back("step"); }
    void ShowMessage(const CString& text) override
    {
        events.push_back("message");
        messages.push_back(text.str());
        if (onMessage) onMessage();
    }
    bool AbortRequested() override { return abort; }

    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::function<void(const std::string&)> onCaption;
    std::function<void()> onMessage;
    bool abort = false;
};

class KillLogImportTest : public ::testing::Test {
protected:
    KillLogImportTest()
    {
        EXPECT_TRUE(m_database.Connect(m_db));
        m_settings.strSoldatDir = (m_game.path() + "/").c_str();
        m_settings.bBackupLogFiles = 0;
        // The desktop game's folder, and the game does not run: every log is finished.
        m_game.write("Soldat.exe", "MZ");
    }

    // A log of a game that was closed an hour ago, as the logs are written: in name order.
    void WriteLog(const std::string& name, const std::string& text) const
    {
        const std::string path = m_game.write("Logs/Kills/" + name, text);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    std::string LogFile(const std::string& name) const { return m_game.file("Logs/Kills/" + name); }
    // The path as the run names it in its messages: where the log lies on disk.
    std::string NamedInMessages(const std::string& name) const { return LogFile(name); }
    ImportOutcome Import() { return ImportKillLogFiles(m_db, m_settings, m_reporter); }

    // "session winner>loser weapon" in the order stored.
    std::vector<std::string> Kills() const
    {
        return m_database.QueryColumn(
            "SELECT session || ' ' || winner || '>' || loser || ' ' || weapon FROM kill ORDER BY " +
            TestDatabase::StoredOrder());
    }
    std::vector<std::string> Sessions() const
    {
        return m_database.QueryColumn(
            "SELECT id || ' ' || from_time || '-' || to_time FROM session ORDER BY id");
    }
    std::vector<std::string> LogFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_game.file("Logs/Kills")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The generator's logs in the game directory; the kills and sessions they must yield
    // beside it.
    GameDirOptions GenerateLogs(unsigned seed, int sessions, int recordsPerSession) const
    {
        GameDirOptions options;
        options.directory = m_game.path();
        options.seed = seed;
        options.sessions = sessions;
        options.recordsPerSession = recordsPerSession;
        options.demos = 0;
        options.killsTsv = m_game.file("kills.tsv");
        options.sessionsTsv = m_game.file("sessions.tsv");
        GenerateGameDir(options);
        return options;
    }
    long long Steps() const
    {
        return std::count(m_reporter.events.begin(), m_reporter.events.end(), "step");
    }

    TestDatabase m_database;
    CKillDb m_db;
    TempDir m_game;
    Settings m_settings;
    RecordingReporter m_reporter;
};

TEST_F(KillLogImportTest, WithoutKillLogsOnlyTheCaptionChanges)
{
    fs::create_directories(m_game.file("Logs/Kills"));
    WriteLog("KillLog-1.log", Log("10:00:00", {{"A", "B", "Bow"}}));

    EXPECT_EQ(Import(), ImportOutcome::NoKillLogs);
    EXPECT_EQ(m_reporter.events, std::vector<std::string>{"caption No KillLog-files found"});
    EXPECT_TRUE(Kills().empty());
    EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-1.log"});
}

// The generator's logs, each worked out independently: every kill lands in the
// session of its file, sessions count from 0 in name order, and the files are deleted.
TEST_F(KillLogImportTest, GeneratedLogsBecomeSessionsInNameOrder)
{
    const GameDirOptions options = GenerateLogs(7, 3, 60);
    const auto expectedSessions = LoadExpectedSessions(options.sessionsTsv);

    EXPECT_EQ(Import(), ImportOutcome::Ran);

    std::vector<std::string> events = {"pos 0", "caption Count files", "range 0..3"};
    std::vector<std::string> expected;
    std::vector<std::string> sessions;
    for (size_t i = 0; i < expectedSessions.size(); ++i) {
        const ExpectedSession& s = expectedSessions[i];
        events.push_back("caption Parsing file " + s.file);
        events.push_back("step");
        sessions.push_back(
            FormatString("%zu %d %d %d %d", i, s.fromDate, s.fromTime, s.toDate, s.toTime).str());
        for (const ExpectedKill& k : LoadExpectedKills(options.killsTsv)) {
            if (k.file == s.file)
                expected.push_back(FormatString("%zu %d %d ", i, k.kdate, k.ktime).str() +
                                   k.winner + ">" + k.loser + " " + k.weapon);
        }
    }
    EXPECT_EQ(m_reporter.events, events);
    EXPECT_EQ(m_database.QueryColumn("SELECT session || ' ' || kdate || ' ' || ktime || ' ' || "
                                     "winner || '>' || loser || ' ' || weapon FROM kill ORDER BY " +
                                     TestDatabase::StoredOrder()),
              expected);
    EXPECT_EQ(m_database.QueryColumn("SELECT id || ' ' || from_date || ' ' || from_time || ' ' || "
                                     "to_date || ' ' || to_time FROM session ORDER BY id"),
              sessions);
    EXPECT_TRUE(LogFolder().empty());
}

// With backups on a stored log keeps the number after its own session; a log that stores
// nothing is deleted all the same and uses no number.
TEST_F(KillLogImportTest, BackupsAreNamedAfterTheNextSession)
{
    m_settings.bBackupLogFiles = 1;
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}, {"B", "A", "LAW"}}));
    WriteLog("KillLog-b.txt", Log("11:00:00", {{"A", "A", "Selfkill"}}));
    WriteLog("KillLog-c.txt", Log("12:00:00", {{"C", "D", "M79"}}));

    Import();

    EXPECT_TRUE(m_reporter.messages.empty());
    EXPECT_EQ(Kills(), (std::vector<std::string>{"0 A>B Bow", "0 B>A LAW", "1 C>D M79"}));
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"0 100000-100001", "1 120000-120000"}));
    EXPECT_EQ(LogFolder(), (std::vector<std::string>{"KillLog-a.txt_y1", "KillLog-c.txt_y2"}));
    EXPECT_EQ(Steps(), 3);
}

// Logs that can be read but not written (a server running as another user, a folder mounted
// read-only) are stored, stay in place with one note, and are never read twice; what the game
// appends to them later is read on.
TEST_F(KillLogImportTest, ReadOnlyLogsAreStoredOnceAndStay)
{
    const std::string stays =
        "2 kill logs stay in place: they or their folder are read-only, so they cannot be "
        "deleted or renamed. Their kills are stored, and later imports read only what is added "
        "to them.";
    for (const bool folderReadOnly : {false, true}) {
        SCOPED_TRACE(folderReadOnly);
        for (const char* table : {"kill", "session", "imported_log"})
            m_database.Exec(CString("DELETE FROM ") + table);
        WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}}));
        WriteLog("KillLog-b.txt", Log("11:00:00", {{"C", "D", "Bow"}}));
        WriteLog("KillLog-c.txt", Log("12:00:00", {{"E", "F", "Bow"}}));
        const auto readOnly = [&](bool on) {
            const auto options = on ? fs::perm_options::remove : fs::perm_options::add;
            if (folderReadOnly) {
                fs::permissions(m_game.file("Logs/Kills"), fs::perms::owner_write, options);
            } else {
                for (const char* name : {"KillLog-a.txt", "KillLog-b.txt"})
                    fs::permissions(LogFile(name), fs::perms::owner_write, options);
            }
        };
        readOnly(true);
        for (int run = 0; run < 2; ++run) {
            m_reporter.messages.clear();
            {
                PlainUser plain;
                Import();
            }
            EXPECT_EQ(m_reporter.messages,
                      run == 0 && !folderReadOnly ? std::vector<std::string>{stays}
                      : run == 0                  ? std::vector<std::string>{"3" + stays.substr(1)}
                                                  : std::vector<std::string>());
            EXPECT_EQ(Kills(), (std::vector<std::string>{"0 A>B Bow", "1 C>D Bow", "2 E>F Bow"}));
        }
        std::ofstream(LogFile("KillLog-a.txt"), std::ios::app | std::ios::binary)
            << "--- 08-01-01 10:00:05\r\nA\r\nG\r\nM79\r\n";
        {
            PlainUser plain;
            Import();
        }
        const std::vector<std::string> kills = Kills();
        EXPECT_EQ(kills.size(), 4u);
        EXPECT_NE(std::find(kills.begin(), kills.end(), "0 A>G M79"), kills.end());
        readOnly(false);
        Import();
        EXPECT_EQ(LogFolder(), std::vector<std::string>());
        EXPECT_EQ(Kills().size(), 4u);
    }
}

// A log that cannot be opened is reported and left alone: one without any permission
// (which is no read-only log), read as a user would, and one that vanishes between the
// listing and the opening (root may open any file); it is back once the message is shown.
TEST_F(KillLogImportTest, UnopenableLogIsReportedAndLeftAlone)
{
    const std::string aside = m_game.file("elsewhere");
    for (bool withoutPermission : {true, false}) {
        SCOPED_TRACE(withoutPermission);
        WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}}));
        WriteLog("KillLog-b.txt", Log("11:00:00", {{"C", "D", "Bow"}}));
        for (const char* table : {"kill", "session", "imported_log"})
            m_database.Exec(CString("DELETE FROM ") + table);
        std::optional<PlainUser> plain;
        if (withoutPermission) {
            fs::permissions(LogFile("KillLog-a.txt"), fs::perms::none);
            plain.emplace();
        } else {
            m_reporter.onCaption = [&](const std::string& caption) {
                if (caption == "Parsing file KillLog-a.txt")
                    fs::rename(LogFile("KillLog-a.txt"), aside);
            };
            m_reporter.onMessage = [&] { fs::rename(aside, LogFile("KillLog-a.txt")); };
        }
        m_reporter.events.clear();
        m_reporter.messages.clear();
        Import();
        plain.reset();

        EXPECT_EQ(m_reporter.messages,
                  std::vector<std::string>{"Cant read file ''" + NamedInMessages("KillLog-a.txt") +
                                           "''"});
        EXPECT_EQ(Kills(), std::vector<std::string>{"0 C>D Bow"});
        EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-a.txt"});
        EXPECT_EQ(Steps(), 2);
        fs::remove(LogFile("KillLog-a.txt"));
    }
}

// Through the window's data source to a database without the kill tables (another
// program's, or an empty file): one message, and no log read, renamed or recorded; the
// file stays byte for byte as it was.
TEST_F(KillLogImportTest, ADatabaseWithoutKillTablesIsNamedAndNoLogIsTouched)
{
    SKIP_WITHOUT_DATABASE_FILE();
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}}));
    const std::string foreign = m_database.folder().file("other.db");
    ASSERT_TRUE(m_db.OpenConnection(("Driver=SQLite3;Database=" + foreign).c_str()));
    ASSERT_TRUE(m_db.Execute("CREATE TABLE note (text TEXT)"));
    for (const std::string& file : {foreign, m_database.folder().write("empty.db", "")}) {
        SCOPED_TRACE(file);
        const std::string bytes = TempDir::read(file);
        ASSERT_TRUE(m_db.Connect("Fragora", "admin", "", file.c_str()));
        m_reporter.messages.clear();

        Import();
        m_db.Close();

        EXPECT_EQ(m_reporter.messages,
                  std::vector<std::string>{"''" + file +
                                           "'' is not a Fragora database: it holds no kill "
                                           "tables.\n\nNo kill log was read; they all stay in "
                                           "place."});
        EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-a.txt"});
        EXPECT_TRUE(TempDir::read(file) == bytes) << "the file changed";
    }
}

// The kills before the refused one stay, the file is set aside with the number its
// session would have had, and the next file receives that number.
TEST_F(KillLogImportTest, RefusedKillSetsTheFileAsideAndTheRunGoesOn)
{
    m_database.RefuseInserts("kill", "NEW.winner='Refused'");
    WriteLog(
        "KillLog-a.txt",
        Log("10:00:00",
            {{"A", "B", "Bow"}, {"B", "A", "LAW"}, {"Refused", "A", "LAW"}, {"A", "B", "M79"}}));
    WriteLog("KillLog-b.txt", Log("11:00:00", {{"C", "D", "Bow"}}));

    Import();

    EXPECT_EQ(m_reporter.messages, std::vector<std::string>{CancelledMessage(
                                       "new recordset", NamedInMessages("KillLog-a.txt"))});
    EXPECT_EQ(Kills(), (std::vector<std::string>{"0 A>B Bow", "0 B>A LAW", "0 C>D Bow"}));
    ExpectCountsMatchKills(m_database, "a refused kill and the next log");
    EXPECT_EQ(Sessions(), std::vector<std::string>{"0 110000-110000"});
    EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-a.txt_y0"});
    EXPECT_EQ(Steps(), 2);
}

// A server that reads a backslash inside quotes as an escape (standard_conforming_strings
// off, an old but legal setting): nicknames with backslashes are stored as they stand, and
// a statement the server refuses costs only its own kills; no log is disposed of without
// its kills.
TEST_F(KillLogImportTest, OnAServerThatEscapesWithBackslashesOnlyTheRefusedKillIsLost)
{
    if (TestDatabase::Engine() != SqlEngine::PostgreSQL) GTEST_SKIP() << "a server's setting";
    m_database.Exec(
        "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET standard_conforming_strings = off', "
        "current_database()); END $$");
    m_database.RefuseInserts("kill", "NEW.winner='Refused'");
    ASSERT_TRUE(m_database.Connect(m_db));
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}, {"Back\\slash\\", "B", "Bow"}}));
    WriteLog("KillLog-b.txt", Log("11:00:00", {{"C", "D", "Bow"}, {"Refused", "D", "Bow"}}));
    WriteLog("KillLog-c.txt", Log("12:00:00", {{"E", "Back\\slash\\", "Bow"}}));

    Import();

    EXPECT_EQ(m_reporter.messages, std::vector<std::string>{CancelledMessage(
                                       "new recordset", NamedInMessages("KillLog-b.txt"))});
    EXPECT_EQ(Kills(), (std::vector<std::string>{"0 A>B Bow", "0 Back\\slash\\>B Bow", "1 C>D Bow",
                                                 "1 E>Back\\slash\\ Bow"}));
    ExpectCountsMatchKills(m_database, "a refused kill beside backslashes");
    EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-b.txt_y1"});
}

// Kills go to the database several to a statement; a refused kill deep in a long log
// still keeps exactly the kills before it, and the log's session is not stored.
TEST_F(KillLogImportTest, RefusedKillDeepInALongLogKeepsExactlyTheKillsBeforeIt)
{
    m_database.RefuseInserts("kill", "NEW.loser='Refused'");
    // Inside the third statement.
    const int refused = 2 * kImportKillsPerInsert + 20;
    std::vector<Record> records(refused + 180, Record{"A", "B", "Bow"});
    records[refused] = {"A", "Refused", "Bow"};
    records[refused + 1] = {"B", "A", "LAW"};
    WriteLog("KillLog-a.txt", Log("10:00:00", records));

    Import();

    EXPECT_EQ(m_reporter.messages, std::vector<std::string>{CancelledMessage(
                                       "new recordset", NamedInMessages("KillLog-a.txt"))});
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), refused);
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill WHERE winner='B'"), 0);
    ExpectCountsMatchKills(m_database, "a refused kill");
    EXPECT_EQ(Sessions(), std::vector<std::string>{});
    EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-a.txt_y0"});
}

// A refusal that takes back the whole transaction (a constraint, under the conflict clause
// SQLite's kills are sent with) leaves nothing of the batch, and its logs stay: sent again
// one by one outside the lost transaction, the kills before the refused one would each be
// committed, without their log's session or record.
TEST_F(KillLogImportTest, RefusalThatTakesBackTheTransactionStoresNothingAndTheLogsStay)
{
    // A server refuses the statement alone, as any other refused kill.
    if (TestDatabase::Engine() != SqlEngine::SQLite) GTEST_SKIP() << "SQLite's conflict clause";
    m_database.Exec("CREATE UNIQUE INDEX refuse_a_second ON kill (loser) WHERE loser = 'Twice'");
    WriteLog("KillLog-a.txt", Log("09:00:00", {{"C", "D", "Bow"}}));
    WriteLog("KillLog-b.txt",
             Log("10:00:00", {{"A", "B", "Bow"}, {"A", "Twice", "Bow"}, {"B", "Twice", "LAW"}}));

    Import();

    EXPECT_EQ(m_reporter.messages.size(), 1u);
    EXPECT_EQ(Kills(), std::vector<std::string>{});
    EXPECT_EQ(Sessions(), std::vector<std::string>{});
    ExpectCountsMatchKills(m_database, "a refusal that took back the transaction");
    EXPECT_EQ(LogFolder(), (std::vector<std::string>{"KillLog-a.txt", "KillLog-b.txt"}));
}

// The import counts its batches' kills itself: spellings that differ only in the letter
// case of A-Z are one nickname or weapon, a kill of oneself in another spelling is a
// suicide, the kills add to counts that other writers' kills began, and a nickname with
// quotes, a backslash or a Latin-1 letter reaches the counts byte for byte.
TEST_F(KillLogImportTest, KeptCountsTakeEveryBatchWhateverTheLetterCase)
{
    ASSERT_TRUE(
        m_db.Execute(*KillInsertStatement(0, "20080101", "000000", "major", "Zed", "Ben's gun")));
    ASSERT_TRUE(m_db.Execute(*SessionInsertStatement(0, "20080101", "000000", "20080101", "0")));
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"Major", "zed", "Ben's gun"},
                                               {"MAJOR", "major", "M79"},
                                               {"zed", "Major", "BEN'S GUN"}}));
    WriteLog("KillLog-b.txt", Log("11:00:00", {{"major", "ZED", "ben's gun"},
                                               {"Zed", "zed", "M79"},
                                               {"\"Q\\u\xE9'", "zed", "M79"}}));

    // Two batches of logs, the second one's counts on top of the first one's.
    ASSERT_EQ(ImportKillLogFiles(m_db, m_settings, m_reporter, {3, 3}), ImportOutcome::Ran);

    EXPECT_EQ(m_reporter.messages, std::vector<std::string>{});
    ExpectCountsMatchKills(m_database, "imports in two batches");
    EXPECT_EQ(m_database.QueryInt("SELECT kills FROM kill_count WHERE winner='MAJOR' AND "
                                  "loser='zed' AND weapon='BEN''S GUN'"),
              3);
    EXPECT_EQ(m_database.QueryColumn("SELECT weapon || ' ' || kills || ' ' || suicides FROM "
                                     "weapon_day_count ORDER BY weapon"),
              (std::vector<std::string>{"Ben's gun 4 0", "M79 1 2"}));
}

// A batch with more rows of a count than one statement takes (tens of thousands on SQLite, a
// thousand on a server): every row reaches the counts, in the statements that follow.
TEST_F(KillLogImportTest, CountsOfABatchLargerThanOneStatementAreAllStored)
{
    std::vector<std::string> players;
    for (int player = 0; player < 30000; ++player)
        players.push_back("Player" + std::to_string(player));
    std::vector<Record> records;
    for (size_t player = 0; player < players.size(); ++player)
        records.push_back({players[player].c_str(), player % 2 ? "Major" : "major",
                           player % 3 ? "M79" : "Ak-74"});
    WriteLog("KillLog-a.txt", Log("10:00:00", records));

    ASSERT_EQ(Import(), ImportOutcome::Ran);

    EXPECT_EQ(m_reporter.messages, std::vector<std::string>{});
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill_count"), 30000);
    ExpectCountsMatchKills(m_database, "a batch of many count rows");
}

// A server takes other programs' kills while an import's batch is open: the import counts
// its own batch, and the others' kills are counted as they come, each once.
TEST_F(KillLogImportTest, KillsStoredElsewhereDuringABatchAreCountedOnce)
{
    if (TestDatabase::Engine() == SqlEngine::SQLite) GTEST_SKIP() << "a file has one writer";
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"Major", "Zed", "M79"}, {"Zed", "Zed", "M79"}}));
    WriteLog("KillLog-b.txt", Log("11:00:00", {{"major", "Zed", "M79"}}));
    CKillDb other;
    ASSERT_TRUE(m_database.Connect(other));
    // The batch holds the first log and is still open when the second one is parsed.
    m_reporter.onCaption = [&](const std::string& caption) {
        if (caption == "Parsing file KillLog-b.txt") {
            EXPECT_TRUE(other.Execute(
                *KillInsertStatement(9, "20080101", "120000", "Major", "Zed", "M79")));
        }
    };

    ASSERT_EQ(Import(), ImportOutcome::Ran);

    EXPECT_EQ(m_reporter.messages, std::vector<std::string>{});
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), 4);
    ExpectCountsMatchKills(m_database, "an import beside another writer");
    EXPECT_EQ(
        m_database.QueryInt("SELECT kills FROM kill_count WHERE winner='Major' AND loser='Zed'"),
        3);
}

TEST_F(KillLogImportTest, RefusedSessionEndsTheRunAfterSettingTheFileAside)
{
    m_database.RefuseInserts("session", "NEW.from_time=110000");
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}}));
    WriteLog("KillLog-b.txt", Log("11:00:00", {{"C", "D", "Bow"}, {"D", "C", "LAW"}}));
    WriteLog("KillLog-c.txt", Log("12:00:00", {{"E", "F", "Bow"}}));

    Import();

    EXPECT_EQ(m_reporter.messages, std::vector<std::string>{CancelledMessage(
                                       "kill session", NamedInMessages("KillLog-b.txt"))});
    EXPECT_EQ(Kills(), (std::vector<std::string>{"0 A>B Bow", "1 C>D Bow", "1 D>C LAW"}));
    EXPECT_EQ(Sessions(), std::vector<std::string>{"0 100000-100000"});
    EXPECT_EQ(LogFolder(), (std::vector<std::string>{"KillLog-b.txt_y1", "KillLog-c.txt"}));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(KillLogImportTest, AbortFinishesTheCurrentFileAndLeavesTheRest)
{
    for (char c : std::string("abcde")) {
        WriteLog(std::string("KillLog-") + c + ".txt",
                 Log(std::string("1") + static_cast<char>('0' + (c - 'a')) + ":00:00",
                     {{"A", "B", "Bow"}}));
    }
    m_reporter.onCaption = [&](const std::string& caption) {
        if (caption == "Parsing file KillLog-b.txt") m_reporter.abort = true;
    };

    Import();

    EXPECT_EQ(Sessions(), (std::vector<std::string>{"0 100000-100000", "1 110000-110000"}));
    EXPECT_EQ(LogFolder(),
              (std::vector<std::string>{"KillLog-c.txt", "KillLog-d.txt", "KillLog-e.txt"}));
    EXPECT_EQ(Steps(), 2);
}

// A run that stored a log but did not dispose of it (it was stopped right after its commit,
// or the log's folder was not writable) leaves the log in place with its kills stored. The
// next run does not store it again; it disposes of it under its own settings: a log is kept
// as a backup when either run asked for one, and deleted only when neither did.
TEST_F(KillLogImportTest, StoredLogLeftInPlaceIsDisposedOfUnderTheNextRunsSettings)
{
    struct Case {
        int firstBackup;
        bool folderReadOnly;  // else the first run stops before the disposal
        int nextBackup;
        std::vector<std::string> folder;
    };
    const Case cases[] = {
        {0, false, 0, {}}, {0, false, 1, {"KillLog-a.txt_y1"}}, {0, true, 1, {"KillLog-a.txt_y1"}},
        {0, true, 0, {}},  {1, false, 0, {"KillLog-a.txt_y1"}}, {1, true, 1, {"KillLog-a.txt_y1"}},
    };
    const std::string log = Log("10:00:00", {{"A", "B", "Bow"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstBackup << c.folderReadOnly << c.nextBackup);
        for (const char* table : {"kill", "session", "imported_log"})
            m_database.Exec(CString("DELETE FROM ") + table);
        m_reporter.messages.clear();
        m_settings.bBackupLogFiles = c.firstBackup;
        WriteLog("KillLog-a.txt", log);
        if (c.folderReadOnly) {
            fs::permissions(m_game.file("Logs/Kills"), fs::perms::owner_write,
                            fs::perm_options::remove);
            PlainUser plain;
            Import();
            fs::permissions(m_game.file("Logs/Kills"), fs::perms::owner_write,
                            fs::perm_options::add);
            EXPECT_EQ(m_reporter.messages.size(), 1u);
        } else {
            Import();
            // The state a run stopped before the disposal leaves.
            if (c.firstBackup) fs::remove(LogFile("KillLog-a.txt_y1"));
            WriteLog("KillLog-a.txt", log);
        }
        ASSERT_EQ(LogFolder(), std::vector<std::string>{"KillLog-a.txt"});

        m_reporter.messages.clear();
        m_settings.bBackupLogFiles = c.nextBackup;
        Import();
        EXPECT_TRUE(m_reporter.messages.empty());
        EXPECT_EQ(Kills(), std::vector<std::string>{"0 A>B Bow"});
        EXPECT_EQ(Sessions(), std::vector<std::string>{"0 100000-100000"});
        EXPECT_EQ(LogFolder(), c.folder);
        fs::remove_all(m_game.file("Logs/Kills"));
    }

    // Another log under a known name is a new log.
    WriteLog("KillLog-a.txt", Log("12:00:00", {{"C", "D", "Bow"}}));
    Import();
    EXPECT_EQ(Kills().back(), "1 C>D Bow");
}

TEST_F(KillLogImportTest, FailedRenameIsReportedAndTheFileKept)
{
    m_settings.bBackupLogFiles = 1;
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}}));
    WriteLog("KillLog-a.txt_y1", "in the way");

    Import();

    EXPECT_EQ(m_reporter.messages,
              std::vector<std::string>{"Can't move file ''" + NamedInMessages("KillLog-a.txt") +
                                       "'' to ''" + NamedInMessages("KillLog-a.txt") + "_y1''."});
    EXPECT_EQ(Kills(), std::vector<std::string>{"0 A>B Bow"});
    EXPECT_EQ(LogFolder(), (std::vector<std::string>{"KillLog-a.txt", "KillLog-a.txt_y1"}));
}

// The game's newest log while the game runs: its kills are stored as far as the file holds
// whole records (a flush caught halfway leaves the rest for later), the file stays in place,
// and the next run reads on. Once a newer log exists, the game is done with it.
TEST_F(KillLogImportTest, NewestLogIsReadOnAndKeptWhileTheGameMayWriteIt)
{
    fs::remove(m_game.file("Soldat.exe"));  // a server's folder
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}}));
    m_game.write("Logs/Kills/KillLog-b.txt",
                 Log("11:00:00", {{"C", "D", "Bow"}}) + "--- 08-01-01 11:00:01\r\nD\r\nC\r\nLA");
    Import();
    EXPECT_TRUE(m_reporter.messages.empty());
    EXPECT_EQ(Kills(), (std::vector<std::string>{"0 A>B Bow", "1 C>D Bow"}));
    EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-b.txt"});

    std::ofstream(LogFile("KillLog-b.txt"), std::ios::app | std::ios::binary)
        << "W\r\n--- 08-01-01 11:00:02\r\nC\r\nD\r\nM79\r\n";
    Import();
    EXPECT_EQ(Kills(),
              (std::vector<std::string>{"0 A>B Bow", "1 C>D Bow", "1 D>C LAW", "1 C>D M79"}));
    EXPECT_EQ(Sessions(), (std::vector<std::string>{"0 100000-100000", "1 110000-110002"}));
    EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-b.txt"});

    m_game.write("Logs/Kills/KillLog-c.txt", Log("12:00:00", {}));
    Import();
    EXPECT_TRUE(m_reporter.messages.empty());
    EXPECT_EQ(Kills().size(), 4u);
    EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-c.txt"});
}

// What the run says when the database does not take a batch of logs.
const char kLogsStay[] =
    "\n\nThe kill logs whose kills were not stored stay in place for the next import.";
const std::string kInUseMessage =
    std::string(
        "The database is in use by another program, and Fragora could not wait any "
        "longer to store the kills.") +
    kLogsStay + " Import again when the other program has finished.";
const std::string kReadOnlyMessage =
    std::string(
        "The database cannot be written: the database file or its folder is read-only, "
        "so no kill could be stored.") +
    kLogsStay;
const std::string kDiskFullMessage =
    std::string("The database could not store the kills: the disk is full.") + kLogsStay +
    " Import again when there is space.";

// A server table that another program keeps locked: the run gives up after a few seconds
// with the same message as for a file database in use, stores nothing and leaves the log;
// the next run stores it. (ImportFaultTest holds a file database in the same ways.)
TEST_F(KillLogImportTest, ATableThatAnotherProgramKeepsLockedIsReportedAndTheLogStays)
{
    if (TestDatabase::Engine() == SqlEngine::SQLite) GTEST_SKIP() << "see ImportFaultTest";
    WriteLog("KillLog-a.txt", Log("10:00:00", {{"A", "B", "Bow"}}));
    CKillDb other;
    ASSERT_TRUE(m_database.Connect(other));
    ASSERT_TRUE(other.BeginTransaction());
    ASSERT_TRUE(other.Execute("LOCK TABLE kill IN EXCLUSIVE MODE"));

    Import();

    EXPECT_EQ(m_reporter.messages, std::vector<std::string>{kInUseMessage});
    EXPECT_EQ(LogFolder(), std::vector<std::string>{"KillLog-a.txt"});
    ASSERT_TRUE(other.Rollback());
    m_reporter.messages.clear();
    Import();
    EXPECT_TRUE(m_reporter.messages.empty());
    EXPECT_EQ(Kills(), std::vector<std::string>{"0 A>B Bow"});
    EXPECT_TRUE(LogFolder().empty());
}

// Another program on the database: the sqlite3 shell, holding what its statements took
// until it is released.
class OtherProgram {
public:
    OtherProgram(const std::string& database, const std::string& statements)
    {
        m_shell.start("sqlite3", {QString::fromStdString(database)});
        EXPECT_TRUE(m_shell.waitForStarted());
        m_shell.write((statements + "\nSELECT 'holding';\n").c_str());
        while (!m_shell.readAllStandardOutput().contains("holding")) {
            if (!m_shell.waitForReadyRead(30000)) {
                ADD_FAILURE() << "the sqlite3 shell did not answer";
                break;
            }
        }
    }
    ~OtherProgram() { Release(); }
    void Release()
    {
        m_shell.closeWriteChannel();
        m_shell.waitForFinished();
    }

private:
    QProcess m_shell;
};

// The database lives on a small file system of its own (the test database's file is a link
// to it), and the game directory holds generated logs: 20 of 300 records each.
class ImportFaultTest : public KillLogImportTest {
protected:
    ImportFaultTest()
    {
        if (TestDatabase::Engine() != SqlEngine::SQLite) return;
        m_db.Close();
        fs::copy_file(m_database.file(), DatabaseFile());
        fs::remove(m_database.file());
        fs::create_symlink(DatabaseFile(), m_database.file());
        GenerateLogs();
    }

    std::string DatabaseFile() const { return m_space.file("Fragora.MDB"); }

    void GenerateLogs()
    {
        m_nExpectedKills = static_cast<long long>(
            LoadExpectedKills(KillLogImportTest::GenerateLogs(3, 20, 300).killsTsv).size());
        m_logs = LogFolder();
    }

    // Every kill of the logs once, every log deleted or set aside once.
    void ExpectEverythingStoredOnce() const
    {
        const std::vector<std::string> folder = LogFolder();
        EXPECT_EQ(folder.size(), m_settings.bBackupLogFiles ? m_logs.size() : 0u);
        for (const std::string& name : folder) EXPECT_NE(name.find(".txt_y"), std::string::npos);
        EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), m_nExpectedKills);
        EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM session"),
                  static_cast<long long>(m_logs.size()));
        EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM imported_log"),
                  static_cast<long long>(m_logs.size()));
        ExpectCountsMatchKills(m_database, "the next run");
    }

    LimitedSpace m_space{16 << 20};
    long long m_nExpectedKills = 0;
    std::vector<std::string> m_logs;
};

// Each fault ends the run with one message and stores nothing of the batch it hit, setting
// none of its logs aside; once the fault is gone, the next run stores every kill once. A
// full disk also with small commits (the batches before it are stored and disposed of) and
// with backups off.
TEST_F(ImportFaultTest, DatabaseTroubleIsReportedOnceAndTheLogsStayForTheNextRun)
{
    SKIP_WITHOUT_DATABASE_FILE();
    struct Case {
        const char* name;
        std::string message;
        std::function<std::function<void()>()> makeFault;  // returns how to end it
        int backup = 1;
        int commit = kImportKillsPerCommit;
        bool asPlainUser = false;
    };
    const std::string file = DatabaseFile();
    const auto fullDisk = [&] {
        m_space.Exhaust(32 << 10);
        return std::function<void()>([&] { m_space.Free(); });
    };
    const auto otherProgram = [&](const char* statements) {
        return [&, statements] {
            auto other = std::make_shared<OtherProgram>(file, statements);
            return std::function<void()>([other] { other->Release(); });
        };
    };
    const auto readOnly = [](const std::string& path, fs::perms perms) {
        return [path, perms] {
            const fs::perms old = fs::status(path).permissions();
            fs::permissions(path, perms);
            return std::function<void()>([path, old] { fs::permissions(path, old); });
        };
    };
    const Case cases[] = {
        {"full disk", kDiskFullMessage, fullDisk},
        {"full disk, backups off", kDiskFullMessage, fullDisk, 0},
        {"full disk, small commits", kDiskFullMessage, fullDisk, 1, 500},
        {"full disk, small commits, backups off", kDiskFullMessage, fullDisk, 0, 500},
        {"a reader's open transaction", kInUseMessage,
         otherProgram("BEGIN; SELECT COUNT(*) FROM kill;")},
        {"another writer", kInUseMessage,
         otherProgram("BEGIN IMMEDIATE; INSERT INTO session (id) VALUES (-1);")},
        {"a read-only file", kReadOnlyMessage, readOnly(file, fs::perms::owner_read), 1,
         kImportKillsPerCommit, true},
        {"a read-only folder", kReadOnlyMessage,
         readOnly(m_space.path(), fs::perms::owner_read | fs::perms::owner_exec), 1,
         kImportKillsPerCommit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.bBackupLogFiles = c.backup;
        m_reporter.messages.clear();
        {
            std::optional<PlainUser> plain;
            if (c.asPlainUser) plain.emplace();
            const std::function<void()> endFault = c.makeFault();
            ASSERT_TRUE(m_database.Connect(m_db));
            // Counting steps after every log, so that the fault may also hit one.
            ImportKillLogFiles(m_db, m_settings, m_reporter, {c.commit, 250});
            m_db.Close();
            endFault();
        }
        EXPECT_EQ(m_reporter.messages, std::vector<std::string>{c.message});
        if (c.commit == kImportKillsPerCommit) {
            EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), 0);
            EXPECT_EQ(LogFolder(), m_logs);
        }
        ExpectCountsMatchKills(m_database, "the fault");

        m_reporter.messages.clear();
        ASSERT_TRUE(m_database.Connect(m_db));
        Import();
        m_db.Close();
        EXPECT_TRUE(m_reporter.messages.empty());
        ExpectEverythingStoredOnce();
        if (HasFailure()) return;

        // The same logs again for the next case, into an empty database.
        for (const char* table : {"kill", "kill_count", "weapon_count", "winner_day_count",
                                  "loser_day_count", "weapon_day_count", "victim_day_count",
                                  "killer_day_count", "session", "imported_log"})
            m_database.Exec(CString("DELETE FROM ") + table);
        for (const auto& entry : fs::directory_iterator(m_game.file("Logs/Kills")))
            fs::remove(entry.path());
        GenerateLogs();
    }
}

}  // namespace
