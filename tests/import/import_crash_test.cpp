// A child process imports generated kill logs and is killed (SIGKILL): right before or right
// after a rename, a delete or the end of a transaction (through a preloaded hook), and at
// random moments while it reads and inserts. After every kill each log must be stored whole
// or not at all, and a last run must leave exactly the generated kills, none twice.
#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "import/kill_log_import.h"
#include "support/kept_counts.h"
#include "support/limited_space.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSafetyLimitMs = 60000;
// Small commits, so that kills fall before, inside and after them; a server commits more
// often still.
constexpr int kSmallCommit = 100;
constexpr int kSmallServerCommit = 40;
constexpr std::int64_t kNow = 1767225600;  // 2026-01-01
constexpr std::int64_t kYear = 365 * 86400;

std::string SessionKey(int date, int time)
{
    return std::to_string(date) + " " + std::to_string(time);
}

std::string KillText(int date, int time, const std::string& winner, const std::string& loser,
                     const std::string& weapon)
{
    return std::to_string(date) + " " + std::to_string(time) + " " + winner + ">" + loser + " " +
           weapon;
}

// Where the hook kills the child: before or after the n-th call of one kind.
struct CrashPoint {
    const char* call;  // renameat2, unlink or SQLEndTran
    const char* when;  // before or after
    int nth;
};

// Generated game directories (one per machine, their sessions months apart) sharing one
// database, and what the import must make of them.
class Scenario {
public:
    Scenario(int sessions, unsigned seed, int machines = 1) : m_games(machines)
    {
        for (int machine = 0; machine < machines; ++machine)
            AddLogs(machine, sessions, seed + machine, kNow - machine * kYear);
    }

    // More logs for a machine, their sessions before `now`; what the import must make of
    // them joins the rest.
    void AddLogs(int machine, int sessions, unsigned seed, std::int64_t now)
    {
        GameDirOptions options;
        options.directory = m_games[machine].path();
        options.seed = seed;
        options.sessions = sessions;
        options.recordsPerSession = 25;
        options.demos = 0;
        options.now = now;
        options.killsTsv = m_games[machine].file("kills.tsv");
        options.sessionsTsv = m_games[machine].file("sessions.tsv");
        GenerateGameDir(options);
        for (const ExpectedSession& s : LoadExpectedSessions(options.sessionsTsv))
            m_fileOfSession[SessionKey(s.fromDate, s.fromTime)] = s.file;
        for (const ExpectedKill& k : LoadExpectedKills(options.killsTsv)) {
            m_expected[k.file].push_back(KillText(k.kdate, k.ktime, k.winner, k.loser, k.weapon));
            ++m_expectedTotal;
        }
        for (auto& [file, kills] : m_expected) std::sort(kills.begin(), kills.end());
    }

    // The database file moves into `folder` (a small file system of its own); the test
    // database's file becomes a link to it.
    void MoveDatabaseInto(const std::string& folder) const
    {
        const std::string moved = folder + "/Fragora.MDB";
        fs::copy_file(m_database.file(), moved);
        fs::remove(m_database.file());
        fs::create_symlink(moved, m_database.file());
    }

    // Gives a machine a copy of another's log, same name and content, as when members
    // pass logs around.
    void CopyLog(int from, int to, int nth) const
    {
        std::vector<fs::path> logs;
        for (const auto& entry : fs::directory_iterator(m_games[from].file("Logs/Kills")))
            logs.push_back(entry.path());
        std::sort(logs.begin(), logs.end());
        const std::string copy = m_games[to].file("Logs/Kills/" + logs.at(nth).filename().string());
        fs::copy_file(logs.at(nth), copy);
        // Passed on with its time, as archives and copies that keep times do: a log of a game
        // closed long ago.
        fs::last_write_time(copy, fs::last_write_time(logs.at(nth)));
    }

    // With onEachLine the child imports once for every line written to it, all on one
    // connection.
    QProcess* Start(QProcess& child, int killsPerCommit, bool backup,
                    const CrashPoint* point = nullptr, int machine = 0,
                    bool onEachLine = false) const
    {
        QStringList arguments{QString::fromStdString(m_database.file()),
                              QString::fromStdString(m_games[machine].path() + "/"),
                              QString::number(killsPerCommit), QString::number(kSmallServerCommit),
                              QString::number(backup ? 1 : 0)};
        if (onEachLine) arguments << "--on-each-line";
        return StartProgram(child, IMPORT_CRASH_CHILD, arguments, point);
    }

    // fragora-stats import on the database file, with a program folder without settings.
    QProcess* StartCommandLine(QProcess& child, bool backup,
                               const CrashPoint* point = nullptr) const
    {
        return StartProgram(
            child, FRAGORA_STATS_PROGRAM,
            {"--database", QString::fromStdString(m_database.file()), "import",
             QString::fromStdString(m_games[0].path()), backup ? "--backup" : "--no-backup"},
            point, m_programFolder.path());
    }

    // Waits for the child; true when it was killed. A run that ends by itself must end
    // well and say nothing but the message allowed.
    static bool Finish(QProcess& child, const QByteArray& allowedMessage = {})
    {
        EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(kSafetyLimitMs));
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("message")) {
                EXPECT_TRUE(!allowedMessage.isEmpty() && line.contains(allowedMessage))
                    << line.toStdString();
            }
        }
        if (!killed) {
            EXPECT_EQ(child.exitCode(), 0);
        }
        return killed;
    }

    bool RunToEnd(int killsPerCommit, bool backup, const CrashPoint* point = nullptr) const
    {
        QProcess child;
        Start(child, killsPerCommit, backup, point);
        return Finish(child);
    }

    std::map<std::string, std::vector<std::string>> StoredKillsByFile() const
    {
        std::map<std::string, std::vector<std::string>> stored;
        for (const std::string& row : m_database.QueryColumn(
                 "SELECT COALESCE(s.from_date || ' ' || s.from_time, 'none') || '|' || k.kdate || "
                 "' ' || k.ktime || ' ' || k.winner || '>' || k.loser || ' ' || k.weapon FROM kill "
                 "k LEFT JOIN session s ON s.id = k.session")) {
            const size_t bar = row.find('|');
            const auto file = m_fileOfSession.find(row.substr(0, bar));
            stored[file == m_fileOfSession.end() ? "?" : file->second].push_back(
                row.substr(bar + 1));
        }
        for (auto& [file, kills] : stored) std::sort(kills.begin(), kills.end());
        return stored;
    }

    bool InPlace(const std::string& file) const
    {
        return std::any_of(m_games.begin(), m_games.end(), [&](const TempDir& game) {
            return fs::exists(game.file("Logs/Kills/" + file));
        });
    }

    // Session numbers are 0, 1, 2, ... in the order the sessions were stored, whichever
    // machine stored them.
    void ExpectSessionsNumberedWithoutGaps() const
    {
        const long long sessions = m_database.QueryInt("SELECT COUNT(*) FROM session");
        EXPECT_EQ(m_database.QueryInt("SELECT MIN(id) FROM session"), 0);
        EXPECT_EQ(m_database.QueryInt("SELECT MAX(id) FROM session"), sessions - 1);
    }

    // A log is stored whole (and gone, or still in place with its identity recorded, when
    // the kill fell between the commit and the disposal) or not at all and in place.
    void ExpectEveryLogWholeOrUntouched() const
    {
        auto stored = StoredKillsByFile();
        EXPECT_EQ(stored.count("?"), 0u) << "kills without their session";
        const auto recordedRows = m_database.QueryColumn("SELECT file_name FROM imported_log");
        const std::set<std::string> recorded(recordedRows.begin(), recordedRows.end());
        for (const auto& [file, kills] : m_expected) {
            const auto found = stored.find(file);
            if (found == stored.end()) {
                EXPECT_TRUE(InPlace(file)) << file << " vanished without its kills";
                continue;
            }
            EXPECT_EQ(found->second, kills) << file;
            EXPECT_TRUE(!InPlace(file) || recorded.count(file)) << file << " kept unrecorded";
        }
        ExpectCountsMatchKills(m_database, "a run cut short");
    }

    long long StoredKills() const { return m_database.QueryInt("SELECT COUNT(*) FROM kill"); }

    // After a last run: every kill once, every log disposed of.
    void ExpectEverythingStoredOnce() const
    {
        const auto stored = StoredKillsByFile();
        for (const auto& [file, kills] : m_expected) {
            EXPECT_EQ(stored.count(file) ? stored.at(file) : std::vector<std::string>{}, kills)
                << file;
            EXPECT_FALSE(InPlace(file)) << file;
        }
        EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), m_expectedTotal);
        EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM session"),
                  static_cast<long long>(m_expected.size()));
        ExpectCountsMatchKills(m_database, "the last run");
    }

private:
    static QProcess* StartProgram(QProcess& child, const char* program,
                                  const QStringList& arguments, const CrashPoint* point,
                                  const std::string& programFolder = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (point) {
            environment.insert("LD_PRELOAD", IMPORT_CRASH_HOOK);
            environment.insert("FRAGORA_CRASH_CALL", point->call);
            environment.insert("FRAGORA_CRASH_WHEN", point->when);
            environment.insert("FRAGORA_CRASH_NTH", QString::number(point->nth));
        }
        if (!programFolder.empty())
            environment.insert("FRAGORA_PROGRAM_DIR", QString::fromStdString(programFolder));
        child.setProcessEnvironment(environment);
        child.start(program, arguments);
        EXPECT_TRUE(child.waitForStarted(kSafetyLimitMs));
        return &child;
    }

    TestDatabase m_database;
    TempDir m_programFolder;
    std::vector<TempDir> m_games;
    std::map<std::string, std::string> m_fileOfSession;  // header date and time -> file
    std::map<std::string, std::vector<std::string>> m_expected;
    long long m_expectedTotal = 0;
};

// Each moment on a fresh directory: the first, second and a later call of its kind, with
// backups on and off, at the default commit size (one commit for the whole run) and with
// small commits.
TEST(ImportCrashTest, KilledAtEveryMomentThatMattersLosesNothingAndStoresNothingTwice)
{
    const char* const calls[] = {"renameat2", "unlink", "SQLEndTran"};
    const char* const whens[] = {"before", "after"};
    int killed = 0;
    for (bool backup : {true, false}) {
        for (int commit : {kImportKillsPerCommit, kSmallCommit}) {
            for (const char* call : calls) {
                for (const char* when : whens) {
                    for (int nth : {1, 2, 9}) {
                        const CrashPoint point{call, when, nth};
                        SCOPED_TRACE(testing::Message()
                                     << "backups " << backup << ", commit " << commit << ", "
                                     << when << " " << call << " " << nth);
                        Scenario scenario(16, 5 + nth);
                        killed += scenario.RunToEnd(commit, backup, &point);
                        scenario.ExpectEveryLogWholeOrUntouched();
                        EXPECT_FALSE(scenario.RunToEnd(commit, backup));
                        scenario.ExpectEverythingStoredOnce();
                        if (testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
    // Most moments exist in every setting (a commit without a later call, or backups on
    // without deletes, have fewer; a server has no journal to delete).
    if (TestDatabase::Engine() == SqlEngine::SQLite) {
        EXPECT_GE(killed, 40);
    }
}

// Kills at random moments inside a file, while the child reads and inserts, a random
// number of files in; the directory carries over from kill to kill.
TEST(ImportCrashTest, KilledWhileStoringLosesNothingAndStoresNothingTwice)
{
    constexpr int kKillsWanted = 16;
    Scenario scenario(120, 11);
    std::mt19937 random(20260101);
    Clock::duration perFile{};
    int kills = 0;
    for (int round = 0; round < 3 * kKillsWanted && kills < kKillsWanted; ++round) {
        const bool backup = round % 2 == 0;
        QProcess child;
        scenario.Start(child, kSmallCommit, backup);
        // A random number of files in, then a random share of the time one file takes, as
        // measured between the captions the child prints.
        const int captions = std::uniform_int_distribution<int>(2, 6)(random);
        int seen = 0;
        Clock::time_point last;
        while (seen < captions && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(kSafetyLimitMs)) break;
            while (seen < captions && child.canReadLine()) {
                if (!child.readLine().startsWith("caption Parsing file")) continue;
                const Clock::time_point now = Clock::now();
                if (seen++ > 0) perFile = (perFile + (now - last)) / 2;
                last = now;
            }
        }
        if (child.state() == QProcess::Running) {
            std::this_thread::sleep_for(std::uniform_real_distribution<double>(0, 1)(random) *
                                        perFile);
            child.kill();
        }
        kills += Scenario::Finish(child);
        scenario.ExpectEveryLogWholeOrUntouched();
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_GE(kills, kKillsWanted - 4);

    EXPECT_FALSE(scenario.RunToEnd(kSmallCommit, false));
    scenario.ExpectEverythingStoredOnce();
}

// The imports of one window on one connection, and the same from the command line, a
// process each: a run on a full disk, a run once space is free again, a run killed before
// its commit (new logs meanwhile) and a last run. Whatever the run before left behind,
// each run stores in its own transaction: a failed or killed run stores nothing, the others
// every kill of their logs once, and the kept counts follow the kills.
TEST(ImportCrashTest, RunsAfterAFullDiskAndAKillOnOneConnectionStoreEveryKillOnce)
{
    if (TestDatabase::Engine() != SqlEngine::SQLite) GTEST_SKIP() << "a server's disk is its own";
    for (bool oneConnection : {true, false}) {
        SCOPED_TRACE(oneConnection ? "one window's connection" : "the command line");
        LimitedSpace space(16 << 20);
        if (!space.mounted()) GTEST_SKIP() << "needs a file system of its own, mounted as root";
        Scenario scenario(20, 43);
        scenario.MoveDatabaseInto(space.path());
        QProcess window;
        if (oneConnection) scenario.Start(window, kImportKillsPerCommit, false, nullptr, 0, true);
        // One run to its end; the messages it gave.
        const auto run = [&] {
            std::vector<std::string> messages;
            if (oneConnection) {
                window.write("import\n");
                for (QByteArray line; !line.startsWith("imported");) {
                    if (!window.canReadLine() && !window.waitForReadyRead(kSafetyLimitMs)) break;
                    line = window.readLine();
                    if (line.startsWith("message"))
                        messages.push_back(line.trimmed().toStdString());
                }
                return messages;
            }
            QProcess child;
            scenario.StartCommandLine(child, false);
            EXPECT_TRUE(child.waitForFinished(kSafetyLimitMs));
            for (const QByteArray& line : child.readAllStandardError().split('\n'))
                if (!line.isEmpty()) messages.push_back(line.toStdString());
            return messages;
        };

        space.Exhaust(32 << 10);
        const std::vector<std::string> onFullDisk = run();
        space.Free();
        EXPECT_EQ(onFullDisk.size(), 1u);
        for (const std::string& message : onFullDisk)
            EXPECT_NE(message.find("disk"), std::string::npos) << message;
        scenario.ExpectEveryLogWholeOrUntouched();
        EXPECT_EQ(scenario.StoredKills(), 0);

        EXPECT_EQ(run(), std::vector<std::string>{});
        scenario.ExpectEverythingStoredOnce();

        // New logs, and a run killed while they wait for their commit.
        scenario.AddLogs(0, 20, 47, kNow - 3 * kYear);
        if (oneConnection) {
            window.write("import\n");
            for (int files = 0; files < 8;) {
                if (!window.canReadLine() && !window.waitForReadyRead(kSafetyLimitMs)) break;
                files += window.readLine().startsWith("caption Parsing file");
            }
            window.kill();
            EXPECT_TRUE(Scenario::Finish(window));
        } else {
            const CrashPoint beforeCommit{"SQLEndTran", "before", 1};
            QProcess child;
            scenario.StartCommandLine(child, false, &beforeCommit);
            EXPECT_TRUE(Scenario::Finish(child));
        }
        scenario.ExpectEveryLogWholeOrUntouched();

        QProcess last;
        scenario.Start(last, kImportKillsPerCommit, false);
        EXPECT_FALSE(Scenario::Finish(last));
        scenario.ExpectEverythingStoredOnce();
        if (testing::Test::HasFailure()) return;
    }
}

// Two imports into one database at once, as from two machines of a clan: the later one
// waits for the earlier, and together they store every kill once. Of one directory (the
// waiting one finds the logs gone), and of two directories that share a log (same name
// and content), which is stored once.
TEST(ImportCrashTest, TwoImportsAtOnceStoreEveryKillOnce)
{
    for (bool backup : {false, true}) {
        for (int machines : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "backups " << backup << ", machines " << machines);
            Scenario scenario(40, backup ? 23 : 29, machines);
            if (machines == 2) scenario.CopyLog(0, 1, 7);
            QProcess first, second;
            scenario.Start(first, kSmallCommit, backup, nullptr, 0);
            scenario.Start(second, kSmallCommit, backup, nullptr, machines - 1);
            EXPECT_FALSE(Scenario::Finish(first));
            EXPECT_FALSE(Scenario::Finish(second));
            scenario.ExpectEverythingStoredOnce();
            scenario.ExpectSessionsNumberedWithoutGaps();
        }
    }
}

}  // namespace
