// benchmark_statistics [kills] [--chart] [--database FILE]: the statistics runs
// of the real main window, offscreen, on a database of generated kills (the
// sample generator's, seeded). --chart measures only the skill chart, copying
// and exporting; --database keeps the generated database in FILE and uses FILE
// as it is when it exists (so indexes can be tried on it between runs). The
// runs are made on SQLite and then, when run under tools/with_postgres.sh, on a
// database of its PostgreSQL cluster (the same program again with
// --engine=postgresql).
// Each run is started the way the window's handlers start it, on a worker
// thread; the figures are the seconds of the operation on that thread and the
// longest gap between the ticks of a 2 ms timer on the user-interface thread
// while it ran. Then the skill chart of the busiest player (computed on its
// worker, then drawn), copying and exporting a list of 100 enemies, and
// renaming the busiest player in every kill and back.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/kill_db.h"
#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "import/kill_log_import.h"
#include "platform/window/controls.h"
#include "platform/window/test_seams.h"
#include "tools/game_dir_generator.h"
#include "tools/tool_usage.h"
#include "ui/fragora_dlg.h"
#include "ui/globals.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecordsPerSession = 300;
constexpr int kRunsPerCase = 5;

// Seconds and processor seconds of the latest timed operation, written by its
// worker thread before the window becomes idle.
double g_operationSeconds = 0;
double g_operationCpuSeconds = 0;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

CFragoraDlg& MainWindow()
{
    return *static_cast<CFragoraDlg*>(g_pMainWnd);
}

template <void (*Operation)(CFragoraDlg&)>
unsigned TimedProc(void*)
{
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    Operation(MainWindow());
    g_operationCpuSeconds = ThreadCpuSeconds() - cpuStart;
    g_operationSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return 0;
}

void Statistics(CFragoraDlg& dlg)
{
    dlg.ComputeStatistics();
}
void BothNickLists(CFragoraDlg& dlg)
{
    dlg.FillNickLists(TRUE);
}
void SkillChart(CFragoraDlg& dlg)
{
    dlg.ComputeSkillChart();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

const char* const kServerDriver = "PostgreSQL ANSI";
const char* const kServerDatabase = "fragora_benchmark_statistics";

// Runs a statement on the cluster's own database as its owner role, which
// makes and drops databases.
bool OnServer(const std::string& sql)
{
    CKillDb db;
    const std::string text = std::string("Driver={") + kServerDriver +
                             "};Servername=" + Environment("FRAGORA_TEST_PG_SOCKET") +
                             ";Database=postgres;UID=admin";
    return db.OpenConnection(text.c_str()) && db.Execute(sql.c_str());
}

// A private unixODBC configuration with the driver and the data source: the
// SQLite file, or a database of the cluster of tools/with_postgres.sh.
void ConfigureOdbc(const fs::path& folder, bool server)
{
    std::string drivers = "[SQLite3]\nDriver=" FRAGORA_SQLITE3_ODBC_DRIVER "\n";
    std::string source = "[Fragora]\nDriver=SQLite3\nNoCreat=1\n";
    if (server) {
        drivers += std::string("[") + kServerDriver +
                   "]\nDriver=" + Environment("FRAGORA_TEST_PG_DRIVER") + "\n";
        source = std::string("[Fragora]\nDriver=") + kServerDriver +
                 "\nServername=" + Environment("FRAGORA_TEST_PG_SOCKET") +
                 "\nDatabase=" + kServerDatabase + "\n";
    }
    WriteFile(folder / "odbcinst.ini", drivers);
    WriteFile(folder / "odbc.ini", source);
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
}

bool MakeDatabase(const CString& file, bool server)
{
    if (!server) return CreateKillDatabase(file) == DatabaseCreation::Created;
    OnServer(std::string("DROP DATABASE IF EXISTS ") + kServerDatabase + " WITH (FORCE)");
    CKillDb db;
    return OnServer(std::string("CREATE DATABASE ") + kServerDatabase) &&
           db.Connect("Fragora", "admin", "", "") &&
           CreateKillTables(db) == DatabaseCreation::Created;
}

bool FillDatabase(const fs::path& folder, int count, bool server)
{
    GameDirOptions options;
    options.directory = (folder / "game").string();
    options.seed = 20071201;
    options.players = 300;
    options.weapons = 30;
    options.recordsPerSession = kRecordsPerSession;
    // About 3 in 100 records are no kill of the database.
    options.sessions = static_cast<int>(count / (kRecordsPerSession * 0.97)) + 1;
    options.demos = 0;
    const GameDirSummary summary = GenerateGameDir(options);
    std::vector<ExpectedKill> kills = LoadExpectedKills(summary.killsTsv);
    if (static_cast<int>(kills.size()) > count) kills.resize(count);
    fs::remove_all(options.directory);

    const CString file = (folder / "Fragora.MDB").c_str();
    if (!MakeDatabase(file, server)) return false;
    CKillDb db;
    if (!db.Connect("Fragora", "admin", "", file) || !db.BeginTransaction()) return false;
    const auto start = Clock::now();
    // Each kill log is a session of its own, as an import stores it.
    std::map<std::string, int> sessions;
    CString sql;
    int rows = 0;
    long long stored = 0;
    for (const ExpectedKill& kill : kills) {
        const int session =
            sessions.emplace(kill.file, static_cast<int>(sessions.size()) + 1).first->second;
        auto values =
            KillRowValues(session, FormatString("%d", kill.kdate), FormatString("%d", kill.ktime),
                          kill.winner.c_str(), kill.loser.c_str(), kill.weapon.c_str());
        if (!values) return false;
        sql += (rows++ == 0 ? KillInsertHead() : CString(", ")) + *values;
        if (rows == kImportKillsPerInsert) {
            if (!db.Execute(sql)) return false;
            sql.Empty();
            rows = 0;
            // Committed as often as the import commits: within one transaction a server
            // keeps every statement's version of the counts the database keeps.
            if ((stored += kImportKillsPerInsert) % kImportKillsPerCommit == 0 &&
                (!db.Commit() || !db.BeginTransaction()))
                return false;
        }
    }
    if ((rows > 0 && !db.Execute(sql)) || !db.Commit()) return false;
    // A server's autovacuum sets the visibility map and the planner's figures soon
    // after a large insert; the runs measure that settled state.
    if (server && !db.Execute("VACUUM ANALYZE kill")) return false;
    std::printf("%zu kills stored in %.1f s\n", kills.size(),
                std::chrono::duration<double>(Clock::now() - start).count());
    return true;
}

struct Figures {
    double slowest = 0, total = 0, stallMs = 0;
    double stallCpuMs = 0;  // the processor time of the user-interface thread's longest block
    double cpuTotal = 0;    // processor seconds of the worker
    double openedTotal = 0, slowestOpened = 0;  // from the start to the result shown
};

// What a run cost beyond the longest stall: the processor time of the
// user-interface thread in its longest gap (on a loaded machine a gap is also
// time the thread waited for a processor), and the seconds until the result
// was shown.
struct UiCosts {
    double longestGapCpuMs = 0;
    double shownSeconds = 0;
};

// Starts a run of the window and waits until the window is idle again and
// `shown` holds, and every event that this queued (a new window's first paint)
// is handled; the longest gap, in milliseconds, between the ticks of a 2 ms
// timer on the user-interface thread meanwhile.
template <typename Start>
qint64 LongestUiStall(
    CFragoraDlg& dlg, Start start, const std::function<bool()>& shown = [] { return true; },
    UiCosts* costs = nullptr)
{
    QElapsedTimer sinceStart;
    qint64 longestGap = 0;
    double longestCpuGap = 0, cpuAtTick = ThreadCpuSeconds();
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        const double cpu = ThreadCpuSeconds();
        longestCpuGap = std::max(longestCpuGap, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    sinceStart.start();
    sinceTick.start();
    ticker.start();
    start();
    // Waits as the window's own event loop does, asleep until the next event
    // (the ticker's at the latest): a busy wait here would take a processor
    // from the worker and count as the user-interface thread's own time.
    const QDeadlineTimer limit(std::chrono::minutes(10));
    while (!(dlg.IsIdle() && shown())) {
        if (limit.hasExpired()) {
            std::fprintf(stderr, "the window did not become idle\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ticker.stop();
    if (costs) {
        costs->shownSeconds = sinceStart.nsecsElapsed() / 1e9;
        costs->longestGapCpuMs = std::max(longestCpuGap, ThreadCpuSeconds() - cpuAtTick) * 1000;
    }
    return std::max(longestGap, sinceTick.elapsed());
}

// Runs the operation as a handler would and records its time and the longest
// stall of the user-interface thread, until the window is idle and `shown` holds.
void RunOnce(
    CFragoraDlg& dlg, unsigned (*proc)(void*), Figures& figures,
    const std::function<bool()>& shown = [] { return true; })
{
    dlg.UpdateData(FALSE);
    UiCosts costs;
    const qint64 longestGap = LongestUiStall(
        dlg,
        [&] {
            dlg.EnableControls(FALSE);
            dlg.StartWorker(proc);
        },
        shown, &costs);
    figures.stallCpuMs = std::max(figures.stallCpuMs, costs.longestGapCpuMs);
    figures.cpuTotal += g_operationCpuSeconds;
    figures.openedTotal += costs.shownSeconds;
    figures.slowestOpened = std::max(figures.slowestOpened, costs.shownSeconds);
    figures.slowest = std::max(figures.slowest, g_operationSeconds);
    figures.total += g_operationSeconds;
    figures.stallMs = std::max(figures.stallMs, static_cast<double>(longestGap));
}

void Measure(CFragoraDlg& dlg, const char* name, unsigned (*proc)(void*))
{
    Figures figures;
    RunOnce(dlg, proc, figures);  // warms the page cache
    figures = {};
    for (int i = 0; i < kRunsPerCase; ++i) RunOnce(dlg, proc, figures);
    std::printf("  %-34s %7.4f s per run (slowest %.4f s), longest UI stall %3.0f ms\n", name,
                figures.total / kRunsPerCase, figures.slowest, figures.stallMs);
}

void SetMode(CFragoraDlg& dlg, int modeId)
{
    static_cast<CButton*>(dlg.GetDlgItem(modeId))->SetCheck(BST_CHECKED);
}

void SelectWinner(CFragoraDlg& dlg, const char* nick)
{
    dlg.m_cbWinner.SetCurSel(dlg.m_cbWinner.FindStringExact(-1, nick));
}

void MeasureAll(CFragoraDlg& dlg)
{
    // Typed texts stay as they are only while the focus is away from the boxes.
    CWnd* replay = dlg.GetDlgItem(IDC_REPLAY);
    replay->SetFocus();
    dlg.m_pFocusAfter = replay;
    auto statistics = TimedProc<Statistics>;
    const CString rare = dlg.m_cbWinner.GetLBText(dlg.m_cbWinner.GetCount() - 1);

    std::printf("weapon view (%d weapons):\n", dlg.m_listWeapons.GetItemCount());
    SetMode(dlg, IDC_MODE_WEAPONS);
    for (bool timed : {false, true}) {
        dlg.m_bFilterTime = timed;
        const char* suffix = timed ? ", last 31 days" : "";
        SelectWinner(dlg, "Major");
        dlg.m_bFilterLoser = FALSE;
        Measure(dlg, FormatString("winner Major%s", suffix), statistics);
        dlg.m_bFilterLoser = TRUE;
        Measure(dlg, FormatString("winner and loser%s", suffix), statistics);
        dlg.m_bFilterLoser = FALSE;
        SelectWinner(dlg, rare);
        Measure(dlg, FormatString("winner %s%s", rare.GetString(), suffix), statistics);
        dlg.m_bFilterWinner = FALSE;
        Measure(dlg, FormatString("no nickname filter%s", suffix), statistics);
        dlg.m_bFilterWinner = TRUE;
    }
    std::printf("top enemies:\n");
    SetMode(dlg, IDC_MODE_ENEMIES);
    for (bool timed : {false, true}) {
        dlg.m_bFilterTime = timed;
        const char* suffix = timed ? ", last 31 days" : "";
        SelectWinner(dlg, "Major");
        Measure(dlg, FormatString("of Major%s", suffix), statistics);
        SelectWinner(dlg, rare);
        Measure(dlg, FormatString("of %s%s", rare.GetString(), suffix), statistics);
    }
    std::printf("nickname lists, then top enemies:\n");
    dlg.m_bFilterTime = FALSE;
    Measure(dlg, "both lists and the run", TimedProc<BothNickLists>);
}

// The player with the most kills and deaths.
CString BusiestPlayer()
{
    CString busiest;
    if (theKillDb.Execute(
            "SELECT p, COUNT(*) FROM (SELECT winner AS p FROM kill WHERE "
            "winner<>loser UNION ALL SELECT loser FROM kill WHERE winner<>loser) AS players "
            "GROUP BY p ORDER BY 2 DESC LIMIT 1") &&
        theKillDb.Fetch()) {
        busiest = theKillDb.GetColumn(1);
        std::printf("busiest player: %s, %s kills and deaths\n", busiest.GetString(),
                    theKillDb.GetColumn(2));
    }
    theKillDb.CloseCursor();
    return busiest;
}

QWidget* ChartWindow(CFragoraDlg& dlg)
{
    return dlg.GetWidget()->findChild<QWidget*>("trend_chart");
}

// The chart from F2 to a painted window: the worker's part (statement, grouping,
// handing the numbers over), the whole time until the window is shown and
// painted, and one paint of the window by itself.
void MeasureChart(CFragoraDlg& dlg, const char* name)
{
    Figures figures;
    double slowestPaint = 0, totalPaint = 0;
    for (int i = 0; i <= kRunsPerCase; ++i) {
        if (i == 1) figures = {}, slowestPaint = 0, totalPaint = 0;  // the first warms the cache
        RunOnce(dlg, TimedProc<SkillChart>, figures, [&] {
            QWidget* chart = ChartWindow(dlg);
            return chart && chart->isVisible();
        });
        QWidget* chart = ChartWindow(dlg);
        QElapsedTimer paint;
        paint.start();
        chart->grab();
        const double seconds = paint.nsecsElapsed() / 1e9;
        slowestPaint = std::max(slowestPaint, seconds);
        totalPaint += seconds;
        delete chart;
    }
    std::printf(
        "  %-14s opened in %.4f s (slowest %.4f s); worker %.4f s, %.4f s processor; "
        "one paint %.4f s; longest UI stall %3.0f ms (%.0f ms processor)\n",
        name, figures.openedTotal / kRunsPerCase, figures.slowestOpened,
        figures.total / kRunsPerCase, figures.cpuTotal / kRunsPerCase, totalPaint / kRunsPerCase,
        figures.stallMs, figures.stallCpuMs);
}

// A list command from the enemy list's menu, as the menu key opens it.
void MeasureEnemyCommand(CFragoraDlg& dlg, const char* name, UINT command,
                         const fs::path& exportFile)
{
    double slowest = 0, total = 0;
    for (int i = 0; i < kRunsPerCase; ++i) {
        SetNextMenuChoice(command);
        if (command == ID_LIST_EXPORT_CSV) SetNextSaveFile(CString(exportFile.c_str()));
        const auto start = Clock::now();
        dlg.m_listEnemies.SendMessage(WM_CONTEXTMENU, 0, kKeyboardMenuPoint);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        slowest = std::max(slowest, seconds);
        total += seconds;
    }
    std::printf("  %-34s %7.4f s per run (slowest %.4f s)\n", name, total / kRunsPerCase, slowest);
}

void MeasureChartAndExport(CFragoraDlg& dlg, const fs::path& folder)
{
    const CString busiest = BusiestPlayer();
    SelectWinner(dlg, busiest);
    dlg.m_bFilterTime = FALSE;
    std::printf("skill chart of %s:\n", busiest.GetString());
    MeasureChart(dlg, "all time");
    dlg.m_bFilterTime = TRUE;
    MeasureChart(dlg, "last 31 days");
    dlg.m_bFilterTime = FALSE;

    SetMode(dlg, IDC_MODE_ENEMIES);
    Figures ignored;
    RunOnce(dlg, TimedProc<Statistics>, ignored);
    std::printf("enemy list of %s (%d enemies):\n", busiest.GetString(),
                dlg.m_listEnemies.GetItemCount());
    MeasureEnemyCommand(dlg, "copy all", ID_LIST_COPY_ALL, {});
    MeasureEnemyCommand(dlg, "export as CSV", ID_LIST_EXPORT_CSV, folder / "enemies.csv");
}

// The busiest player's nickname renamed in every kill and back, as Options
// starts it: the rename, its message and the fresh nickname lists.
void MeasureRename(CFragoraDlg& dlg, const CString& nick)
{
    const CString other = nick + " (renamed)";
    std::printf("nickname rename of %s:\n", nick.GetString());
    for (const auto& [to, from] : {std::pair{other, nick}, std::pair{nick, other}}) {
        SetNextMessageBoxAnswer(IDOK);
        const auto start = Clock::now();
        const qint64 stall = LongestUiStall(dlg, [&] { dlg.StartNickRename(to, from); });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto shown = TakeShownMessageBoxes();
        std::printf("  %-34s %7.4f s, longest UI stall %3lld ms: %s\n",
                    FormatString("to %s", to.GetString()).GetString(), seconds,
                    static_cast<long long>(stall),
                    shown.empty() ? "no message" : shown.back().text.GetString());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: benchmark_statistics [kills] [--chart] [--database FILE]\n";
    if (PrintUsageIfAsked(argc, argv, usage)) return 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    int count = 1000000;
    bool chartOnly = false;
    bool server = false;
    fs::path keptDatabase;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--chart") {
            chartOnly = true;
        } else if (arg == "--engine=postgresql") {
            server = true;
        } else if (arg == "--database" && i + 1 < argc && !IsOption(argv[i + 1])) {
            keptDatabase = fs::absolute(argv[++i]);
        } else if (!IsOption(argv[i])) {
            count = std::atoi(argv[i]);
        } else {
            return UsageError(usage, 2);
        }
    }
    std::printf("%s:\n", server ? "PostgreSQL" : "SQLite");
    const fs::path folder = fs::temp_directory_path() /
                            FormatString("fragora-statistics-%u", std::random_device()()).str();
    fs::create_directories(folder);
    ConfigureOdbc(folder, server);
    WriteFile(folder / "Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\nDEFAULT_NICK=Major\r\n");
    const fs::path database = folder / "Fragora.MDB";
    bool filled = false;
    if (server) keptDatabase.clear();  // a file of the SQLite runs only
    if (!keptDatabase.empty() && fs::exists(keptDatabase)) {
        fs::create_symlink(keptDatabase, database);
        filled = true;
    } else {
        filled = FillDatabase(folder, count, server);
        if (filled && !keptDatabase.empty()) fs::copy_file(database, keptDatabase);
    }
    int result = 1;
    if (filled) {
        g_strProgramDir = CString(folder.c_str()) + "\\";
        SetNextDialogDriver([&folder, chartOnly](CDialog& dialog) {
            auto& dlg = static_cast<CFragoraDlg&>(dialog);
            if (ProcessEventsUntil([&] { return dlg.IsIdle(); })) {
                if (!chartOnly) MeasureAll(dlg);
                MeasureChartAndExport(dlg, folder);
                if (!chartOnly) MeasureRename(dlg, BusiestPlayer());
            }
            dlg.EndDialog(IDCANCEL);
        });
        CFragoraDlg dlg;
        g_pMainWnd = &dlg;
        dlg.DoModal();
        theKillDb.Close();
        g_pMainWnd = nullptr;
        result = 0;
    } else {
        std::fprintf(stderr, "the database could not be filled\n");
    }
    fs::remove_all(folder);
    if (server) {
        OnServer(std::string("DROP DATABASE ") + kServerDatabase + " WITH (FORCE)");
    } else if (Environment("FRAGORA_TEST_PG_SOCKET").empty()) {
        std::printf("PostgreSQL: skipped (run it under tools/with_postgres.sh)\n");
    } else {
        std::fflush(stdout);
        const int other =
            QProcess::execute(QCoreApplication::applicationFilePath(),
                              QStringList{QString::number(count), "--engine=postgresql"} +
                                  (chartOnly ? QStringList{"--chart"} : QStringList{}));
        if (other != 0) result = 1;
    }
    return result;
}
