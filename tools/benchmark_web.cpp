// benchmark_web: the web server under load; `benchmark_web --help` tells its options.
// It serves a kill database (FILE when it exists, else one of N generated kills, kept in
// FILE when given), times every kind of page and JSON alone, then lets many clients ask
// at once, each request on a new connection: every request of the mix with a time
// range of its own (a random `from=`), so that none is answered from what the server
// keeps, while one more client asks for cheap pages (a kept page and a file of the
// site) to show whether the computations hold them up. It prints the requests per
// second, the median, p99 and longest wait per kind, the answers that were no 200, and
// the server's memory.
#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/kill_schema.h"
#include "report/statistics_answers.h"
#include "tools/benchmark_support.h"
#include "tools/http_client.h"
#include "tools/tool_usage.h"
#include "web/html_text.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Takes its kills from a generated game directory, whose TSV of expected kills is read back and
// inserted as rows. Returns false when the database cannot be created, opened or filled.
bool FillDatabase(const fs::path& file, long long count)
{
    const fs::path game = fs::temp_directory_path() / "fragora-benchmark-web-game";
    GameDirOptions options;
    options.directory = game.string();
    // The fixed seed makes each run draw the same players, weapons and pairings.
    options.seed = 20071201;
    options.players = 300;
    options.weapons = 30;
    options.recordsPerSession = 2000;
    // About 3 in 100 records are no kill of the database.
    options.sessions = static_cast<int>(count / (2000 * 0.97)) + 1;
    options.demos = 0;
    const GameDirSummary summary = GenerateGameDir(options);
    std::vector<ExpectedKill> kills = LoadExpectedKills(summary.killsTsv);
    const std::vector<ExpectedSession> sessions = LoadExpectedSessions(summary.sessionsTsv);
    // Both lists are in memory by now, so the generated directory can go.
    fs::remove_all(game);
    // For 1000000 kills, 1000000 / 1940 + 1 makes 516 sessions, or 1032000 records. About 2 in 100
    // of them are self-kills that get no TSV row, so a surplus is left to cut. The rows stand in
    // session order, so the cut takes the newest.
    if (static_cast<long long>(kills.size()) > count) kills.resize(count);
    if (CreateKillDatabase(file.c_str()) != DatabaseCreation::Created) return false;
    CKillDb db;
    return db.ConnectFile(file.c_str()) && InsertWithoutParsing(db, kills, sessions);
}

// One timed request. A status of 0 means that no answer came, and PrintTable counts it among those
// that were not 200.
struct Sample {
    std::string kind;
    double ms = 0;
    int status = 0;
};

using Targets = std::vector<std::pair<std::string, std::string>>;

// What the clients ask for, by kind: every page and every JSON of the server, and the
// newest day of the kills ("YYYY-MM-DD").
struct Site {
    // Pairs of a kind, which labels the table row, and the path to ask for. Empty when the
    // database knows fewer than two players, and then main stops.
    Targets targets;
    QDate newest;
};

// Derives the targets from the players in the database, so any kill database can be served. The
// versus page needs two different players, hence the empty site for fewer than two.
Site AskedFor(CKillDb& db)
{
    StatisticsQuestion question;
    const std::vector<PlayerRow> rows =
        AnswerPlayers(db, question).value_or(std::vector<PlayerRow>{});
    if (rows.size() < 2) return {};
    std::vector<PlayerRow> byKills = rows;
    std::sort(byKills.begin(), byKills.end(),
              [](const PlayerRow& a, const PlayerRow& b) { return a.kills > b.kills; });
    // Nicks may hold blanks, brackets and the like, so they are escaped before they go into a path
    // or a query.
    const std::string busiest = UrlComponent(byKills[0].nick);
    const std::string other = UrlComponent(byKills[1].nick);
    // With 300 players this is index 150 of the list sorted by kills; with two players it is the
    // same one as `other`.
    const std::string middle = UrlComponent(byKills[byKills.size() / 2].nick);
    int newest = 0;
    for (const PlayerRow& row : rows) newest = std::max(newest, row.lastDay);
    // Days are numbers of the form YYYYMMDD: 20240315 gives 2024, then 202403 % 100 = 3, then 15.
    const QDate newestDay(newest / 10000, newest / 100 % 100, newest % 100);
    // Qt moves a day the earlier month lacks to that month's last one, so 31 March still gives a
    // valid date in February.
    const std::string from = newestDay.addMonths(-1).toString("yyyy-MM-dd").toStdString();
    return {{
                {"ranking", "/"},
                {"ranking, last month", "/?from=" + from},
                {"player (busiest)", "/player/" + busiest},
                {"player (middle)", "/player/" + middle},
                {"player, last month", "/player/" + middle + "?from=" + from},
                {"versus", "/versus/" + busiest + "/" + other},
                {"api/players", "/api/players"},
                {"api/weapons", "/api/weapons?winner=" + middle},
                {"api/enemies", "/api/enemies?winner=" + busiest},
                {"api/nicks", "/api/nicks"},
                {"api/trend", "/api/trend?winner=" + busiest},
            },
            newestDay};
}

// The targets of a site without a time range, each with a `from=` of its own: a day of
// the year before the newest, and an hour, so that hardly two are the same question.
class UncachedMix {
public:
    // Keeps a reference to the site, which must outlive the mix. The random engine is not locked,
    // so each client thread builds a mix of its own.
    UncachedMix(const Site& site, unsigned seed) : m_site(site), m_random(seed)
    {
        for (const auto& [kind, target] : site.targets) {
            // A target that has a `from=` already would get a second one, so the two last-month
            // kinds are left out and nine of the eleven remain.
            if (target.find("from=") == std::string::npos) m_targets.emplace_back(kind, target);
        }
    }
    const Targets& kinds() const { return m_targets; }

    std::pair<std::string, std::string> Next()
    {
        const auto& [kind, target] =
            m_targets[std::uniform_int_distribution<size_t>(0, m_targets.size() - 1)(m_random)];
        // Both ends count: 366 days times 24 hours make 8784 possible starts for each target.
        const QDate day =
            m_site.newest.addDays(-std::uniform_int_distribution<int>(0, 365)(m_random));
        const int hour = std::uniform_int_distribution<int>(0, 23)(m_random);
        // The blank between day and hour is written as %20, so hour 7 gives 2024-03-15%2007:00.
        const std::string from =
            day.toString("yyyy-MM-dd").toStdString() + FormatString("%%20%02d:00", hour).str();
        // "/" becomes "/?from=...", while "/api/weapons?winner=X" becomes
        // "/api/weapons?winner=X&from=...".
        return {kind,
                target + (target.find('?') == std::string::npos ? "?" : "&") + "from=" + from};
    }

private:
    const Site& m_site;
    std::mt19937 m_random;
    Targets m_targets;
};

// Times one request from before the call until HttpGet returns, on a steady clock that changes of
// the system time do not touch.
Sample Ask(int port, const std::string& kind, const std::string& target)
{
    const auto start = Clock::now();
    const auto response = HttpGet(port, target, {}, 120);
    return {kind, std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
            response ? response->status : 0};
}

// Takes the values by copy because it sorts them. The index is share times count, rounded down and
// held to the last one: of 30 values, 0.5 picks index 15, 0.99 picks index 29 and 1.0 is cut from
// 30 to 29, the longest.
double Percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * values.size()));
    return values[index];
}

// Prints a row per target in the order given, then one over all rows. Samples are matched by kind,
// so kinds must be unique in `targets`, and a sample of a kind not listed there is left out of the
// total as well.
void PrintTable(const std::vector<Sample>& samples, const Targets& targets)
{
    std::printf("  %-22s %8s %9s %9s %9s %7s\n", "", "requests", "median", "p99", "most",
                "not 200");
    std::vector<double> all;
    int failed = 0;
    for (const auto& [kind, target] : targets) {
        std::vector<double> times;
        int notOk = 0;
        for (const Sample& s : samples) {
            if (s.kind != kind) continue;
            times.push_back(s.ms);
            notOk += s.status != 200;
        }
        all.insert(all.end(), times.begin(), times.end());
        failed += notOk;
        std::printf("  %-22s %8zu %6.1f ms %6.1f ms %6.1f ms %7d\n", kind.c_str(), times.size(),
                    Percentile(times, 0.5), Percentile(times, 0.99), Percentile(times, 1.0), notOk);
    }
    std::printf("  %-22s %8zu %6.1f ms %6.1f ms %6.1f ms %7d\n", "all", all.size(),
                Percentile(all, 0.5), Percentile(all, 0.99), Percentile(all, 1.0), failed);
}

// VmRSS and VmHWM (the peak) of a process, in MB.
std::pair<double, double> Memory(qint64 pid)
{
    // Linux only: where the file cannot be read, both numbers stay 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    double rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        // The label is 6 characters long; atof skips the blanks after it and stops at the unit.
        // The value is in kB, so 204800 gives 200 MB.
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024;
    }
    return {rss, peak};
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage =
        "usage: benchmark_web [--database FILE] [--kills N] [--clients N] [--seconds S]\n"
        "                     [--server PROGRAM]\n"
        "  --database FILE  the kill database to serve; made with N generated kills (default\n"
        "                   1000000) and kept when it does not exist\n"
        "  --clients N      clients asking at once (default 64), besides the cheap-page probe\n"
        "  --seconds S      how long they ask (default 20)\n"
        "  --server PROGRAM the fragora-stats that serves (default: the one of this build),\n"
        "                   to measure another build side by side\n";
    if (PrintUsageIfAsked(argc, argv, usage)) return 0;
    // Options come in pairs with their values, so argc, which counts the program too, must be odd:
    // `--clients 8` gives 3.
    if (argc % 2 == 0) return UsageError(usage, 2);
    QCoreApplication app(argc, argv);
    fs::path database;
    long long kills = 1000000;
    int clients = 64;
    int seconds = 20;
    QString program = FRAGORA_STATS_PROGRAM;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--database")
            database = fs::absolute(argv[i + 1]);
        else if (option == "--kills")
            kills = std::atoll(argv[i + 1]);
        else if (option == "--clients")
            clients = std::atoi(argv[i + 1]);
        else if (option == "--seconds")
            seconds = std::atoi(argv[i + 1]);
        else if (option == "--server")
            program = argv[i + 1];
        else
            return UsageError(usage, 2);
        // Catches a forgotten value, as in `--database --kills`, where the next option would be
        // taken for a file name.
        if (IsOption(argv[i + 1])) return UsageError(usage, 2);
    }
    const fs::path folder = fs::temp_directory_path() /
                            FormatString("fragora-benchmark-web-%u", std::random_device()()).str();
    fs::create_directories(folder);
    // A database made here goes away with the folder at the end; only one named with --database is
    // kept.
    if (database.empty()) database = folder / "Fragora.MDB";
    // An existing database is served as it is, and --kills then has no effect.
    if (!fs::exists(database)) {
        std::printf("filling %s with %lld kills...\n", database.c_str(), kills);
        if (!FillDatabase(database, kills)) {
            std::fprintf(stderr, "the database could not be filled\n");
            return 1;
        }
    }
    CKillDb db;
    if (!db.ConnectFile(database.c_str())) {
        std::fprintf(stderr, "cannot open %s\n", database.c_str());
        return 1;
    }
    std::printf("%s: %lld kills, served by %s\n", database.c_str(), CountKills(db),
                program.toLocal8Bit().constData());
    const Site site = AskedFor(db);
    // The targets are known now, so this process lets go of the database before the server opens
    // it.
    db.Close();

    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FRAGORA_PROGRAM_DIR", QString::fromStdString(folder.string()));
    server.setProcessEnvironment(environment);
    // waitForReadyRead waits for the current read channel only, and the line with the port is
    // looked for on standard error.
    server.setReadChannel(QProcess::StandardError);
    // Port 0 lets the system choose a free port; the real one is read from the server's log below.
    server.start(program, {"--database", QString::fromStdString(database.string()), "serve",
                           "--listen", "127.0.0.1:0"});
    int port = 0;
    std::string log;
    const QRegularExpression serving("serving on http://127\\.0\\.0\\.1:(\\d+)/");
    // The output may come in pieces, so the search runs over all of it so far. The slash that ends
    // the pattern keeps a port cut in half from being taken. The loop gives up after 10 seconds
    // without new output.
    while (port == 0 && server.waitForReadyRead(10000)) {
        log += server.readAllStandardError().toStdString();
        const auto match = serving.match(QString::fromStdString(log));
        if (match.hasMatch()) port = match.captured(1).toInt();
    }
    if (port == 0 || site.targets.empty()) {
        std::fprintf(stderr, "the server did not start: %s\n", log.c_str());
        return 1;
    }
    // The server's log is read and dropped as it comes, so that its pipe never fills.
    QObject::connect(&server, &QProcess::readyReadStandardError,
                     [&server] { server.readAllStandardError(); });

    std::printf("\neach alone, one client: the first answer, computed:\n");
    std::vector<Sample> first, alone;
    for (const auto& [kind, target] : site.targets) first.push_back(Ask(port, kind, target));
    PrintTable(first, site.targets);
    std::printf("\nthen 30 times more, until the database changes:\n");
    // Each round goes through all the kinds, so a passing disturbance is spread over them instead
    // of falling on one.
    for (int round = 0; round < 30; ++round) {
        for (const auto& [kind, target] : site.targets) alone.push_back(Ask(port, kind, target));
    }
    PrintTable(alone, site.targets);

    std::printf(
        "\n%d clients at once for %d s, each request on a new connection with a `from=` of "
        "its own,\nand one client asking for cheap pages meanwhile:\n",
        clients, seconds);
    // `mixed` is shared by the client threads and guarded by the mutex. `cheap` belongs to the
    // probe thread alone until that is joined.
    std::vector<Sample> mixed, cheap;
    std::mutex mutex;
    // No request starts after this moment, but one already under way is finished and counted.
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // `c` is captured by value because the loop goes on changing it; the rest is captured by
        // reference and lives until the threads are joined.
        threads.emplace_back([&, c] {
            // A seed per client gives each a sequence of its own that is the same in every run.
            UncachedMix mix(site, 20071201 + c);
            // Samples gather in a list of the thread's own, so the lock is taken once at the end
            // and never between two requests.
            std::vector<Sample> mine;
            while (Clock::now() < end) {
                const auto [kind, target] = mix.Next();
                mine.push_back(Ask(port, kind, target));
            }
            std::lock_guard lock(mutex);
            mixed.insert(mixed.end(), mine.begin(), mine.end());
        });
    }
    const Targets probes = {{"kept page (ranking)", "/"}, {"site file (style.css)", "/style.css"}};
    threads.emplace_back([&] {
        for (size_t i = 0; Clock::now() < end; ++i) {
            const auto& [kind, target] = probes[i % probes.size()];
            cheap.push_back(Ask(port, kind, target));
        }
    });
    // The server's memory while the clients ask.
    double peakRss = 0;
    // The main thread runs the event loop here so that the handler above gets to empty the
    // server's log, and it reads the memory about ten times a second.
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        peakRss = std::max(peakRss, Memory(server.processId()).first);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& thread : threads) thread.join();
    std::printf("the uncached mix:\n");
    // This mix only supplies the kinds that were asked for; Next is not called, so its seed does
    // not matter.
    PrintTable(mixed, UncachedMix(site, 0).kinds());
    std::printf("  %.1f requests per second\n", mixed.size() / static_cast<double>(seconds));
    std::printf("the cheap pages meanwhile:\n");
    PrintTable(cheap, probes);
    // The peak comes from the kernel and covers the earlier passes too, whereas peakRss holds only
    // what the samples under load happened to see.
    const auto [rss, peak] = Memory(server.processId());
    std::printf(
        "\nserver memory: %.1f MB resident at the end, %.1f MB at most under load "
        "(peak of its life %.1f MB)\n",
        rss, peakRss, peak);

    server.terminate();
    // The server may have its database in the folder, so it gets up to 10 seconds to end before
    // the folder is removed.
    server.waitForFinished(10000);
    fs::remove_all(folder);
    return 0;
}
