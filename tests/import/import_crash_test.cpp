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
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSafetyLimitMs = 60000;
// Small commits, so that kills fall before, inside and after them.
constexpr int kSmallCommit = 100;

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

// A generated game directory and a database, and what the import must make of them.
class Scenario {
public:
    Scenario(int sessions, unsigned seed)
    {
        GameDirOptions options;
        options.directory = m_game.path();
        options.seed = seed;
        options.sessions = sessions;
        options.recordsPerSession = 25;
        options.demos = 0;
        options.killsTsv = m_game.file("kills.tsv");
        options.sessionsTsv = m_game.file("sessions.tsv");
        GenerateGameDir(options);
        for (const ExpectedSession& s : LoadExpectedSessions(options.sessionsTsv)) {
            m_fileOfSession[SessionKey(s.fromDate, s.fromTime)] = s.file;
        }
        for (const ExpectedKill& k : LoadExpectedKills(options.killsTsv)) {
            m_expected[k.file].push_back(KillText(k.kdate, k.ktime, k.winner, k.loser, k.weapon));
            ++m_expectedTotal;
        }
        for (auto& [file, kills] : m_expected) std::sort(kills.begin(), kills.end());
    }

    QProcess* Start(QProcess& child, int killsPerCommit, bool backup,
                    const CrashPoint* point = nullptr) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (point) {
            environment.insert("LD_PRELOAD", IMPORT_CRASH_HOOK);
            environment.insert("FRAGORA_CRASH_CALL", point->call);
            environment.insert("FRAGORA_CRASH_WHEN", point->when);
            environment.insert("FRAGORA_CRASH_NTH", QString::number(point->nth));
        }
        child.setProcessEnvironment(environment);
        child.start(
            IMPORT_CRASH_CHILD,
            {QString::fromStdString(m_database.file()), QString::fromStdString(m_game.path() + "/"),
             QString::number(killsPerCommit), QString::number(backup ? 1 : 0)});
        EXPECT_TRUE(child.waitForStarted(kSafetyLimitMs));
        return &child;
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
        return fs::exists(m_game.file("Logs/Kills/" + file));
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
    }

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
    }

private:
    TestDatabase m_database;
    TempDir m_game;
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

// Two imports of one directory into one database at once: one imports, the other says so
// and stores nothing; together they store every kill once.
TEST(ImportCrashTest, TwoImportsAtOnceStoreEveryKillOnce)
{
    // The one-import lock is the database file's for now.
    SKIP_WITHOUT_DATABASE_FILE();
    for (bool backup : {false, true}) {
        SCOPED_TRACE(backup);
        Scenario scenario(60, backup ? 23 : 29);
        QProcess first, second;
        scenario.Start(first, kSmallCommit, backup);
        scenario.Start(second, kSmallCommit, backup);
        const QByteArray another = "Another Fragora is importing";
        EXPECT_FALSE(Scenario::Finish(first, another));
        EXPECT_FALSE(Scenario::Finish(second, another));
        scenario.ExpectEveryLogWholeOrUntouched();

        EXPECT_FALSE(scenario.RunToEnd(kSmallCommit, backup));
        scenario.ExpectEverythingStoredOnce();
    }
}

}  // namespace
