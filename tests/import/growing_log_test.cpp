// Imports of a game server's kill logs while the server writes them, as the game does
// (tools/game_server_simulator): whatever the moments of the imports and whatever is done to
// the logs meanwhile, every kill the server wrote is stored once, no append of the server
// fails, and a log is disposed of only once the server is done with it.
#include <gtest/gtest.h>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/kill_log_import.h"
#include "platform/process_probe.h"
#include "support/kept_counts.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_server_simulator.h"

namespace fs = std::filesystem;

// A kill as a failing expectation shows it.
void PrintTo(const SimulatedKill& kill, std::ostream* out)
{
    *out << kill.kdate << ' ' << kill.ktime << ' ' << kill.winner << '>' << kill.loser << ' '
         << kill.weapon;
}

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
        m_reporter.messages.clear();
    }
    void ClearDatabase() const
    {
        for (const char* table :
             {"kill", "session", "imported_log", "kill_count", "weapon_count", "winner_day_count",
              "loser_day_count", "weapon_day_count", "victim_day_count", "killer_day_count"})
            m_database.Exec(CString("DELETE FROM ") + table);
    }
    // The desktop game's folder holds the Windows game's program; a server's does not.
    void DesktopLayout(bool desktop) const
    {
        if (desktop)
            m_server.write("Soldat.exe", "MZ");
        else
            fs::remove(m_server.file("Soldat.exe"));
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
    // Nothing written for hours, the newest log too: a server empty at night writes nothing
    // at its flushes, and a closed game writes nothing at all.
    void QuietForHours() const
    {
        for (const auto& entry : fs::directory_iterator(LogFolder()))
            fs::last_write_time(entry.path(),
                                fs::last_write_time(entry.path()) - std::chrono::hours(5));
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

// The game under Wine, as its command line shows it, running from the game folder until the
// end of its scope.
class RunningGame {
public:
    explicit RunningGame(const std::string& folder)
    {
        m_process.setWorkingDirectory(QString::fromStdString(folder));
        m_process.start("bash", {"-c", "exec -a Soldat.exe sleep 600"});
        m_process.waitForStarted();
        // The shell replaces itself with the game; its command line shows once it has.
        for (int i = 0; i < 100 && !ProgramRunsFrom(folder.c_str()); ++i) QThread::msleep(20);
    }
    ~RunningGame() { Stop(); }
    void Stop()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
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
// each after hours without a write, then the server stops and one more import follows. A
// server's process is not seen here (the simulator runs from elsewhere, as a server in a
// container or on another machine would), and no quiet time makes its newest log finished:
// it stays for the next start of the server. In the desktop game's folder the game runs
// where it is seen, and once it does not, every log is finished.
TEST_F(GrowingLogTest, EveryWrittenKillIsStoredOnceAndNoAppendFails)
{
    for (const bool desktop : {false, true}) {
        DesktopLayout(desktop);
        const ServerRun runs[] = {
            {"import after every flush", false, kImportKillsPerCommit, 10, 1, false, 0,
             kGameLogSizeLimit},
            {"backups, import after every flush", true, kImportKillsPerCommit, 10, 1, false, 0,
             kGameLogSizeLimit},
            {"import during flushes", false, kImportKillsPerCommit, 7, 1, true, 0,
             kGameLogSizeLimit},
            {"backups, import during flushes", true, kImportKillsPerCommit, 7, 2, true, 0,
             kGameLogSizeLimit},
            {"small logs, small commits", false, 5, 3, 2, true, 0, 1500},
            {"backups, small logs, small commits", true, 5, 3, 3, true, 0, 1500},
            {"restarts, one kill per flush", false, 4, 1, 5, false, 40, kGameLogSizeLimit},
            {"backups, restarts and small logs", true, 11, 6, 1, true, 7, 2500},
        };
        for (const ServerRun& run : runs) {
            SCOPED_TRACE(std::string(run.name) + (desktop ? ", desktop game" : ", server"));
            fs::remove_all(LogFolder());
            ClearDatabase();
            m_settings.bBackupLogFiles = run.backups;
            m_reporter.committed = 0;
            const ImportBatching batching{run.killsPerCommit, run.killsPerCommit};

            GameServerSimulator server(m_server.path(), 7, run.sizeLimit);
            std::optional<RunningGame> game;
            if (desktop) game.emplace(m_server.path());
            server.Start();
            int kills = 0;
            for (int flush = 1; kills < 240; ++flush) {
                for (int i = 0; i < run.killsPerFlush; ++i, ++kills) server.AddKill();
                if (run.importDuringFlush && flush % run.flushesPerImport == 0) {
                    server.FlushPart(server.GatheredBytes() / 2 + 5);
                    if (!desktop) QuietForHours();
                    Import(batching);
                }
                server.Flush();
                if (!desktop) QuietForHours();
                if (flush % run.flushesPerImport == 0) Import(batching);
                ASSERT_TRUE(fs::exists(server.NewestLog())) << "flush " << flush;
                if (run.restartEvery && flush % run.restartEvery == 0 && kills < 240)
                    server.Start();
            }
            server.Flush();
            EXPECT_EQ(server.Dropped(), 0);

            game.reset();
            QuietForHours();
            Import(batching);
            EXPECT_EQ(StoredKills(), Sorted(server.Written()));
            EXPECT_EQ(m_reporter.committed, static_cast<long long>(server.Written().size()));
            // Each log is one session, however many imports read it.
            EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM session"), server.LogsStarted());
            // A server's newest log stays, read, and so do the logs that the game's order cannot
            // place before it: started within its second, or under a higher number of its day
            // (the game took a number that an import had freed); every other log was disposed of.
            const std::string newest = fs::path(server.NewestLog()).filename().string();
            const auto firstLine = [this](const std::string& name) {
                std::ifstream in(LogFolder() + "/" + name);
                std::string line;
                std::getline(in, line);
                return line;
            };
            std::vector<std::string> kept = LogNames();
            EXPECT_EQ(std::find(kept.begin(), kept.end(), newest) != kept.end(), !desktop);
            if (!desktop) {
                std::erase_if(kept, [&](const std::string& name) {
                    return name.find(".txt_y") == std::string::npos &&
                           (firstLine(name) == firstLine(newest) ||
                            (name.substr(0, 17) == newest.substr(0, 17) && name > newest));
                });
            }
            if (run.backups) {
                // Every finished log set aside once, whole.
                for (const std::string& name : kept)
                    EXPECT_NE(name.find(".txt_y"), std::string::npos);
                EXPECT_EQ(RecordsInBackups(), static_cast<long long>(server.Written().size()));
            } else {
                EXPECT_EQ(kept, std::vector<std::string>());
            }
            ExpectCountsMatchKills(m_database, run.name);
        }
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
            DesktopLayout(true);  // the game was closed
            Import();
            DesktopLayout(false);
            ASSERT_FALSE(fs::exists(name));
        }

        // The new server run's log under the same name, already longer than the old one.
        GameServerSimulator second(m_server.path(), 2);
        second.Start();
        ASSERT_EQ(second.NewestLog(), name);
        for (int i = 0; i < 30; ++i) second.AddKill();
        second.Flush();
        Import();
        DesktopLayout(true);
        Import();
        DesktopLayout(false);

        std::vector<SimulatedKill> written = first.Written();
        written.insert(written.end(), second.Written().begin(), second.Written().end());
        EXPECT_EQ(StoredKills(), Sorted(written));
        EXPECT_EQ(LogNames(), std::vector<std::string>());
        ClearDatabase();
    }
}

// A game that runs from its desktop folder is seen: its newest log stays however quiet, and
// once the game is closed every log is finished at the next import.
TEST_F(GrowingLogTest, TheDesktopGamesNewestLogStaysWhileTheGameRuns)
{
    DesktopLayout(true);
    GameServerSimulator game(m_server.path(), 3);
    game.Start();
    RunningGame running(m_server.path());
    for (int i = 0; i < 20; ++i) {
        game.AddKill();
        game.AddKill();
        game.Flush();
        QuietForHours();
        Import();
    }
    EXPECT_EQ(game.Dropped(), 0);
    EXPECT_EQ(LogNames().size(), 1u);
    running.Stop();
    Import();
    EXPECT_EQ(LogNames(), std::vector<std::string>());
    EXPECT_EQ(StoredKills(), Sorted(game.Written()));
    ExpectCountsMatchKills(m_database, "desktop game");
}

// What is done to a server's logs between two imports, by hand, by scripts or by clocks: the
// server goes on appending to its newest log, and every kill it wrote is stored once.
TEST_F(GrowingLogTest, ChangesToTheLogsUnderTheImportLoseAndRepeatNoKill)
{
    const auto setLastWrite = [](const std::string& path, std::chrono::hours shift) {
        fs::last_write_time(path, fs::file_time_type::clock::now() + shift);
    };
    const auto rewrite = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Change {
        const char* name;
        // Done right after an import; `before` holds the log's bytes at the import before.
        std::function<void(GameServerSimulator&, const std::string& before)> change;
    };
    const Change changes[] = {
        {"an older log's time in the future",
         [&](GameServerSimulator& server, const std::string&) {
             const std::string older = server.NewestLog();
             server.Start();
             setLastWrite(older, std::chrono::hours(24));
         }},
        {"both logs of the same time",
         [&](GameServerSimulator& server, const std::string&) {
             const std::string older = server.NewestLog();
             server.Start();
             fs::last_write_time(server.NewestLog(), fs::last_write_time(older));
         }},
        {"cut back", [&](GameServerSimulator& server,
                         const std::string& before) { rewrite(server.NewestLog(), before); }},
        {"emptied",
         [&](GameServerSimulator& server, const std::string&) { rewrite(server.NewestLog(), ""); }},
        {"cut back to its first line",
         [&](GameServerSimulator& server, const std::string& before) {
             rewrite(server.NewestLog(), before.substr(0, before.find('\n') + 1));
         }},
        {"replaced by a copy with other line ends",
         [&](GameServerSimulator& server, const std::string&) {
             std::string text;
             for (char ch : TempDir::read(server.NewestLog())) {
                 if (ch == '\n') text += '\r';
                 text += ch;
             }
             rewrite(server.NewestLog(), text);
         }},
        {"imported again from a copy of an earlier moment elsewhere",
         [&](GameServerSimulator& server, const std::string& before) {
             TempDir copy;
             copy.write("logs/kills/" + fs::path(server.NewestLog()).filename().string(), before);
             Settings elsewhere = m_settings;
             elsewhere.strSoldatDir = (copy.path() + "/").c_str();
             ImportKillLogFiles(m_db, elsewhere, m_reporter);
         }},
        {"imported first from a later copy elsewhere, which then grows",
         [&](GameServerSimulator& server, const std::string&) {
             TempDir copy;
             const std::string name =
                 copy.write("logs/kills/" + fs::path(server.NewestLog()).filename().string(),
                            TempDir::read(server.NewestLog()));
             Settings elsewhere = m_settings;
             elsewhere.strSoldatDir = (copy.path() + "/").c_str();
             ImportKillLogFiles(m_db, elsewhere, m_reporter);
             server.AddKill();
             server.Flush();
             rewrite(name, TempDir::read(server.NewestLog()));
             ImportKillLogFiles(m_db, elsewhere, m_reporter);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        fs::remove_all(LogFolder());
        ClearDatabase();
        GameServerSimulator server(m_server.path(), 11);
        server.Start();
        std::string before;  // the log as the import before the latest one read it
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 5; ++i) server.AddKill();
            server.Flush();
            Import();
            if (round == 1) change.change(server, before);
            before = TempDir::read(server.NewestLog());
            for (int i = 0; i < 3; ++i) server.AddKill();
            server.Flush();
            Import();
        }
        EXPECT_EQ(server.Dropped(), 0);
        EXPECT_EQ(StoredKills(), Sorted(server.Written()));
        ExpectCountsMatchKills(m_database, change.name);
    }
}

// A separator whose date holds a letter (a disk fault, or the bytes met while the game was
// in the middle of a line) is met at every moment a growing log may be read: the log ends
// storing what the whole file stores, and the game's later appends are stored too.
TEST_F(GrowingLogTest, ABrokenSeparatorInAGrowingLogEndsAsTheWholeFileDoes)
{
    const std::string header = "26-12-18 10:00:00    Kill Log Started\n";
    const std::string text = header +
                             "--- 26-12-18 10:00:01\nViper\nGhost\nM79\n"
                             "--- 26-12-1x 10:00:02\nRaven\nCobra\nLAW\n"
                             "--- 26-12-18 10:00:03\nGhost\nViper\nHK MP5\n";
    const std::string later = "--- 26-12-18 10:00:04\nCobra\nRaven\nM79\n";
    const std::string log = m_server.file("logs/kills/killlog-26-12-18-01.txt");
    std::vector<SimulatedKill> whole;
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        fs::remove_all(LogFolder());
        ClearDatabase();
        m_server.write("logs/kills/killlog-26-12-18-01.txt", text.substr(0, cut));
        if (cut < text.size()) Import();
        std::ofstream(log, std::ios::app | std::ios::binary) << text.substr(cut);
        Import();
        std::ofstream(log, std::ios::app | std::ios::binary) << later;
        Import();
        // The server's next start: the log is finished.
        m_server.write("logs/kills/killlog-26-12-18-02.txt",
                       "26-12-18 11:00:00    Kill Log Started\n");
        Import();
        if (cut == 0) whole = StoredKills();
        EXPECT_EQ(StoredKills(), whole);
        EXPECT_EQ(LogNames(), std::vector<std::string>{"killlog-26-12-18-02.txt"});
    }
    EXPECT_EQ(whole.size(), 3u);
    ExpectCountsMatchKills(m_database, "broken separator");
}

}  // namespace
