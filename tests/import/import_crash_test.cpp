// A child process imports generated kill logs and is killed (SIGKILL) at random moments:
// while it reads, inserts, commits or disposes of a file. After every kill each log must be
// stored whole or not at all, and a last run must leave exactly the generated kills.
#include <gtest/gtest.h>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/game_dir_generator.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSafetyLimitMs = 60000;
constexpr int kKillsWanted = 24;
// Small commits, so that kills fall before, inside and after them; large ones, so that a
// kill right after the first rename of a commit finds the rest still waiting.
constexpr int kSmallCommit = 100;
constexpr int kLargeCommit = 600;

std::string SessionKey(int date, int time)
{
    return std::to_string(date) + " " + std::to_string(time);
}

class ImportCrashTest : public ::testing::Test {
protected:
    ImportCrashTest()
    {
        GameDirOptions options;
        options.directory = m_game.path();
        options.seed = 11;
        options.sessions = 200;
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

    static std::string KillText(int date, int time, const std::string& winner,
                                const std::string& loser, const std::string& weapon)
    {
        return std::to_string(date) + " " + std::to_string(time) + " " + winner + ">" + loser +
               " " + weapon;
    }

    enum class KillMoment { Never, InsideAFile, AtTheFirstDisposal };

    // Runs the child to its end or kills it at the given moment; true when it was killed.
    bool RunChild(KillMoment moment, std::mt19937& random)
    {
        QProcess child;
        child.start(
            IMPORT_CRASH_CHILD,
            {QString::fromStdString(m_database.file()), QString::fromStdString(m_game.path() + "/"),
             QString::number(moment == KillMoment::AtTheFirstDisposal ? kLargeCommit
                                                                      : kSmallCommit)});
        EXPECT_TRUE(child.waitForStarted(kSafetyLimitMs));
        bool kill = false;
        if (moment == KillMoment::InsideAFile) kill = WaitInsideAFile(child, random);
        if (moment == KillMoment::AtTheFirstDisposal) kill = WaitForTheFirstDisposal(child);
        if (kill) child.kill();
        // The waiting may have seen the end already.
        EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(kSafetyLimitMs));
        const QByteArray output = child.readAllStandardOutput();
        EXPECT_FALSE(output.contains("message")) << output.toStdString();
        if (!kill) {
            EXPECT_EQ(child.exitCode(), 0);
        }
        return kill && child.exitStatus() == QProcess::CrashExit;
    }

    // A random number of files in, then a random share of the time one file takes, as
    // measured between the captions the child prints. False when the child ended first.
    bool WaitInsideAFile(QProcess& child, std::mt19937& random)
    {
        const int captions = std::uniform_int_distribution<int>(2, 6)(random);
        int seen = 0;
        Clock::time_point last;
        while (seen < captions && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(kSafetyLimitMs)) break;
            while (seen < captions && child.canReadLine()) {
                if (!child.readLine().startsWith("caption Parsing file")) continue;
                const Clock::time_point now = Clock::now();
                if (seen++ > 0) m_perFile = (m_perFile + (now - last)) / 2;
                last = now;
            }
        }
        if (child.state() != QProcess::Running) return false;
        std::this_thread::sleep_for(std::uniform_real_distribution<double>(0, 1)(random) *
                                    m_perFile);
        return true;
    }

    // Right after the first file of a commit is renamed, while the others of that commit
    // still wait for theirs. False when the child ended first.
    bool WaitForTheFirstDisposal(QProcess& child) const
    {
        const size_t before = SetAsideFiles();
        const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(kSafetyLimitMs);
        while (!child.waitForFinished(0) && Clock::now() < limit) {
            if (SetAsideFiles() > before) return true;
        }
        return false;
    }

    size_t SetAsideFiles() const
    {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(m_game.file("Logs/Kills")))
            count += entry.path().filename().string().find("_y") != std::string::npos;
        return count;
    }

    std::map<std::string, std::vector<std::string>> StoredKillsByFile() const
    {
        std::map<std::string, std::vector<std::string>> stored;
        for (const std::string& row : m_database.QueryColumn(
                 "SELECT COALESCE(s.from_date || ' ' || s.from_time, 'none') || '|' || k.kdate || "
                 "' ' || k.ktime || ' ' || k.winner || '>' || k.loser || ' ' || k.weapon FROM kill "
                 "k "
                 "LEFT JOIN session s ON s.id = k.session")) {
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
    // the kill fell between the commit and the rename) or not at all and in place.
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
            EXPECT_TRUE(!InPlace(file) || recorded.count(file)) << file;
        }
    }

    TestDatabase m_database;
    TempDir m_game;
    std::map<std::string, std::string> m_fileOfSession;  // header date and time -> file
    std::map<std::string, std::vector<std::string>> m_expected;
    long long m_expectedTotal = 0;
    Clock::duration m_perFile{};  // time one file takes, between two captions
};

TEST_F(ImportCrashTest, KilledImportsLoseNothingAndStoreNothingTwice)
{
    std::mt19937 random(20260101);
    int kills = 0;
    for (int round = 0; round < 3 * kKillsWanted && kills < kKillsWanted; ++round) {
        const KillMoment moment =
            round % 4 == 3 ? KillMoment::AtTheFirstDisposal : KillMoment::InsideAFile;
        if (RunChild(moment, random)) ++kills;
        ExpectEveryLogWholeOrUntouched();
        if (HasFailure()) return;
    }
    EXPECT_GE(kills, 20);

    RunChild(KillMoment::Never, random);
    const auto stored = StoredKillsByFile();
    EXPECT_EQ(stored.size(), m_expected.size());
    for (const auto& [file, kills] : m_expected) {
        EXPECT_EQ(stored.count(file) ? stored.at(file) : std::vector<std::string>{}, kills) << file;
        EXPECT_FALSE(InPlace(file)) << file;
    }
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), m_expectedTotal);
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM session"),
              static_cast<long long>(m_expected.size()));
}

}  // namespace
