// Imports of a game server's kill logs while the server writes them, as the game does
// (tools/game_server_simulator): whatever the moments of the imports, every kill the server
// wrote is stored once, no append of the server fails, and a log is disposed of only once
// the server is done with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/kill_log_import.h"
#include "support/kept_counts.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_server_simulator.h"

namespace fs = std::filesystem;

namespace {

class QuietReporter : public ImportReporter {
public:
    void SetCaption(const CString&) override {}
    void SetPos(int) override {}
    void SetRange(short, short) override {}
    void StepIt() override {}
    void ShowMessage(const CString& text) override { messages.push_back(text.str()); }
    bool AbortRequested() override { return false; }
    void KillsCommitted(int, int kills) override { committed += kills; }

    std::vector<std::string> messages;
    long long committed = 0;
};

class GrowingLogTest : public ::testing::Test {
protected:
    GrowingLogTest()
    {
        EXPECT_TRUE(m_database.Connect(m_db));
        m_settings.strSoldatDir = (m_server.path() + "/").c_str();
        m_settings.bJoinMultiple = 0;
        m_settings.bBackupLogFiles = 0;
    }

    void Import(ImportBatching batching = {})
    {
        ImportKillLogFiles(m_db, m_settings, m_reporter, batching);
        EXPECT_EQ(m_reporter.messages, std::vector<std::string>());
    }
    std::string LogFolder() const { return m_server.file("logs/kills"); }
    std::vector<std::string> LogNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(LogFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The game was closed a while ago: its logs, the newest too, have been quiet since.
    void GameClosedLongAgo() const
    {
        for (const auto& entry : fs::directory_iterator(LogFolder()))
            fs::last_write_time(entry.path(),
                                fs::last_write_time(entry.path()) - std::chrono::minutes(10));
    }
    std::vector<SimulatedKill> StoredKills() const
    {
        const std::vector<std::string> rows = m_database.QueryColumn(
            "SELECT kdate || '|' || ktime || '|' || winner || '|' || loser || '|' || weapon "
            "FROM kill");
        std::vector<SimulatedKill> kills;
        for (const std::string& row : rows) {
            std::vector<std::string> fields;
            size_t begin = 0;
            for (size_t bar; (bar = row.find('|', begin)) != std::string::npos; begin = bar + 1)
                fields.push_back(row.substr(begin, bar - begin));
            fields.push_back(row.substr(begin));
            kills.push_back(
                {std::stoi(fields[0]), std::stoi(fields[1]), fields[2], fields[3], fields[4]});
        }
        std::sort(kills.begin(), kills.end());
        return kills;
    }
    static std::vector<SimulatedKill> Sorted(std::vector<SimulatedKill> kills)
    {
        std::sort(kills.begin(), kills.end());
        return kills;
    }
    // Records in the logs set aside as backups.
    long long RecordsInBackups() const
    {
        long long records = 0;
        for (const std::string& name : LogNames()) {
            std::ifstream in(LogFolder() + "/" + name);
            for (std::string line; std::getline(in, line);) records += line.rfind("--- ", 0) == 0;
        }
        return records;
    }

    TestDatabase m_database;
    CKillDb m_db;
    TempDir m_server;
    Settings m_settings;
    QuietReporter m_reporter;
};

struct ServerRun {
    const char* name;
    bool backups;
    int killsPerCommit;
    int killsPerFlush;
    int flushesPerImport;    // imports come after this many flushes...
    bool importDuringFlush;  // ...and, when set, also halfway through the next flush
    int restartEvery;        // a server restart after this many flushes (0: never)
    std::uintmax_t sizeLimit;
};

// Each run: the server writes 240 kills in flushes, imports come between and during them,
// then the server stops, its newest log grows quiet, and one more import follows.
TEST_F(GrowingLogTest, EveryWrittenKillIsStoredOnceAndNoAppendFails)
{
    const ServerRun runs[] = {
        {"import after every flush", false, kImportKillsPerCommit, 10, 1, false, 0,
         kGameLogSizeLimit},
        {"backups, import after every flush", true, kImportKillsPerCommit, 10, 1, false, 0,
         kGameLogSizeLimit},
        {"import during flushes", false, kImportKillsPerCommit, 7, 1, true, 0, kGameLogSizeLimit},
        {"backups, import during flushes", true, kImportKillsPerCommit, 7, 2, true, 0,
         kGameLogSizeLimit},
        {"small logs, small commits", false, 5, 3, 2, true, 0, 1500},
        {"backups, small logs, small commits", true, 5, 3, 3, true, 0, 1500},
        {"restarts, one kill per flush", false, 4, 1, 5, false, 40, kGameLogSizeLimit},
        {"backups, restarts and small logs", true, 11, 6, 1, true, 7, 2500},
    };
    for (const ServerRun& run : runs) {
        SCOPED_TRACE(run.name);
        fs::remove_all(LogFolder());
        for (const char* table : {"kill", "session", "imported_log", "kill_count", "weapon_count",
                                  "winner_day_count", "loser_day_count", "weapon_day_count",
                                  "victim_day_count", "killer_day_count"})
            m_database.Exec(CString("DELETE FROM ") + table);
        m_settings.bBackupLogFiles = run.backups;
        m_reporter.committed = 0;
        const ImportBatching batching{run.killsPerCommit, run.killsPerCommit};

        GameServerSimulator server(m_server.path(), 7, run.sizeLimit);
        server.Start();
        int kills = 0;
        for (int flush = 1; kills < 240; ++flush) {
            for (int i = 0; i < run.killsPerFlush; ++i, ++kills) server.AddKill();
            if (run.importDuringFlush && flush % run.flushesPerImport == 0) {
                server.FlushPart(server.GatheredBytes() / 2 + 5);
                Import(batching);
            }
            server.Flush();
            if (flush % run.flushesPerImport == 0) Import(batching);
            ASSERT_TRUE(fs::exists(server.NewestLog())) << "flush " << flush;
            if (run.restartEvery && flush % run.restartEvery == 0 && kills < 240) server.Start();
        }
        server.Flush();
        EXPECT_EQ(server.Dropped(), 0);

        GameClosedLongAgo();
        Import(batching);
        EXPECT_EQ(StoredKills(), Sorted(server.Written()));
        EXPECT_EQ(m_reporter.committed, static_cast<long long>(server.Written().size()));
        // Each log is one session, however many imports read it.
        EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM session"), server.LogsStarted());
        if (run.backups) {
            // Every log set aside once, whole.
            EXPECT_EQ(static_cast<int>(LogNames().size()), server.LogsStarted());
            for (const std::string& name : LogNames())
                EXPECT_NE(name.find(".txt_y"), std::string::npos);
            EXPECT_EQ(RecordsInBackups(), static_cast<long long>(server.Written().size()));
        } else {
            EXPECT_EQ(LogNames(), std::vector<std::string>());
        }
        ExpectCountsMatchKills(m_database, run.name);
    }
}

// The game takes the first free number of the day for a new log, so a name comes back once
// its log was disposed of, or when somebody took the log away while it was being read.
TEST_F(GrowingLogTest, ANewLogUnderAnOldNameIsReadFromItsStart)
{
    for (const bool takenAwayWhileRead : {false, true}) {
        SCOPED_TRACE(takenAwayWhileRead);
        fs::remove_all(LogFolder());
        GameServerSimulator first(m_server.path(), 1);
        first.Start();
        for (int i = 0; i < 12; ++i) first.AddKill();
        first.Flush();
        Import();
        const std::string name = first.NewestLog();
        ASSERT_TRUE(fs::exists(name));
        if (takenAwayWhileRead) {
            fs::remove(name);
        } else {
            GameClosedLongAgo();
            Import();
            ASSERT_FALSE(fs::exists(name));
        }

        // The new server run's log under the same name, already longer than the old one.
        GameServerSimulator second(m_server.path(), 2);
        second.Start();
        ASSERT_EQ(second.NewestLog(), name);
        for (int i = 0; i < 30; ++i) second.AddKill();
        second.Flush();
        Import();
        GameClosedLongAgo();
        Import();

        std::vector<SimulatedKill> written = first.Written();
        written.insert(written.end(), second.Written().begin(), second.Written().end());
        EXPECT_EQ(StoredKills(), Sorted(written));
        EXPECT_EQ(LogNames(), std::vector<std::string>());
        for (const char* table : {"kill", "session", "imported_log", "kill_count", "weapon_count",
                                  "winner_day_count", "loser_day_count", "weapon_day_count",
                                  "victim_day_count", "killer_day_count"})
            m_database.Exec(CString("DELETE FROM ") + table);
    }
}

}  // namespace
