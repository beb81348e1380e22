// fragora-stats: the statistics and the import of the Fragora database on the command
// line, for scripts, spreadsheets and dedicated servers. The numbers, their order and
// their rounding are the main window's: both are views of the same core.
//
// Exit status: 0 done, 1 the database could not be opened, a nickname names no player
// or the import reported a failure, 2 a wrong command line, 130 stopped by an interrupt.
// `import --follow` runs until it is stopped, and a stop is its normal end: 0.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/terminal_progress.h"
#include "db/connection_text.h"
#include "db/kill_db.h"
#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "export/table_text.h"
#include "import/kill_log_import.h"
#include "platform/folder_watch.h"
#include "platform/local_time.h"
#include "report/result_table.h"
#include "report/statistics_answers.h"
#include "settings/program_folder.h"
#include "settings/settings.h"
#include "web/web_server.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

// Set by an interrupt or a termination request; the work stops at its next safe point
// (between two weapons, two enemies or two kill logs).
volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int)
{
    g_stopRequested = 1;
    StopFolderWatches();
}

// A database that went away is tried again after a pause that doubles up to a minute.
constexpr int kFirstRetryMilliseconds = 1000;
constexpr int kLongestRetryMilliseconds = 60000;

void Error(const std::string& text)
{
    std::fprintf(stderr, "fragora-stats: %s\n", text.c_str());
}

// A message of the import, which the window shows in a box, as one line.
std::string MessageLine(const CString& text)
{
    std::string line;
    for (char ch : text.str()) {
        if (ch != '\n') {
            line += ch;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    return line;
}

class StatisticsProgress : public StatisticsReporter {
public:
    void SetCaption(const CString& caption) override { m_progress.SetCaption(caption); }
    void SetPos(int position) override { m_progress.SetPos(position); }
    void SetRange(int low, int high) override { m_progress.SetRange(low, high); }
    void StepIt() override { m_progress.StepIt(); }
    bool StopRequested() override { return g_stopRequested != 0; }
    // Before anything else is written to the terminal.
    void ClearLine() { m_progress.Clear(); }

private:
    TerminalProgress m_progress;
};

class ImportProgress : public ImportReporter {
public:
    void SetCaption(const CString& caption) override { m_progress.SetCaption(caption); }
    void SetPos(int position) override { m_progress.SetPos(position); }
    void SetRange(short low, short high) override { m_progress.SetRange(low, high); }
    void StepIt() override { m_progress.StepIt(); }
    void ShowMessage(const CString& text) override
    {
        m_progress.Clear();
        Error(MessageLine(text));
        m_bFailed = true;
    }
    // Said, and no failure of the import.
    void ShowNote(const CString& text) override
    {
        m_progress.Clear();
        Error(MessageLine(text));
    }
    bool AbortRequested() override { return g_stopRequested != 0; }
    void KillsCommitted(int logs, int kills) override
    {
        m_nLogs += logs;
        m_nKills += kills;
    }

    // Before anything else is written to the terminal.
    void ClearLine() { m_progress.Clear(); }

    // What the run stored, which is less than it read when it failed.
    int Logs() const { return m_nLogs; }
    long long Kills() const { return m_nKills; }
    bool Failed() const { return m_bFailed; }

private:
    TerminalProgress m_progress;
    int m_nLogs = 0;
    long long m_nKills = 0;
    bool m_bFailed = false;
};

CString SettingsFile()
{
    return ProgramFolder() + "/" + kSettingsFileName;
}

// The settings file's values; without the file, the defaults and no database login.
Settings ReadSettings()
{
    Settings settings;
    const CString file = SettingsFile();
    if (!std::filesystem::exists(file.str())) {
        settings.strDbUser.Empty();
        settings.strDbPassword.Empty();
        return settings;
    }
    // Read only: a first start belongs to the window, which asks the user.
    LoadSettings(settings, file, [](Settings&) {});
    return settings;
}

// A database of an older build is brought up to date once, before its first use.
bool UpToDate(CKillDb& db)
{
    const SchemaUpgrade upgrade = UpgradeKillTables(db);
    if (upgrade == SchemaUpgrade::Current || upgrade == SchemaUpgrade::Upgraded) return true;
    Error(SchemaUpgradeMessage(upgrade).str());
    return false;
}

// Why a connection failed, as far as the driver told.
std::string ConnectFailure(const CKillDb& db)
{
    switch (db.LastFailure()) {
        case DbFailure::ConnectionLost:
            return ": the database server cannot be reached (is it running?)";
        case DbFailure::LoginRefused:
            return ": the database server refused the login (the user name or the password)";
        case DbFailure::InUse:
            return ": another program holds the database";
        case DbFailure::NotADatabase:
            return ": the file is no database";
        default:
            return "";
    }
}

// Connects as the command line and the settings say; why it could not, or nothing.
std::string ConnectionFailure(CKillDb& db, const CommandLine& line, const Settings& settings)
{
    // The file goes to the SQLite driver, which cannot take a ';' in it.
    const auto notTaken = [](const CString& file) {
        return "the database file's path '" + file.str() +
               "' holds a semicolon (;), which the database driver cannot take";
    };
    if (line.databaseFile) {
        const std::string& file = *line.databaseFile;
        if (!std::filesystem::is_regular_file(file)) return "no database file '" + file + "'";
        if (!ConnectionTextCanTake(file)) return notTaken(file);
        if (db.ConnectFile(file)) return std::string();
        return "cannot open the database file '" + file + "'" + ConnectFailure(db);
    }
    // Without --dsn the window's own database: its data source with its file.
    const CString dataSource = line.dataSource ? CString(*line.dataSource) : CString("Fragora");
    const CString file = line.dataSource ? CString() : ProgramFolder() + "/" + kDatabaseFileName;
    if (!ConnectionTextCanTake(file)) return notTaken(file);
    for (const auto& [value, setting] : {std::pair{&settings.strDbUser, "DB_USER"},
                                         std::pair{&settings.strDbPassword, "DB_PASSWORD"}}) {
        if (ConnectionTextCanTake(*value) || DataSourceTakesBracedValues(dataSource)) continue;
        return std::string("the setting ") + setting + " in " + kSettingsFileName +
               " holds a semicolon (;), which the driver of the ODBC data source '" +
               dataSource.str() + "' cannot take";
    }
    // A user who never opened the window has no data source Fragora (the window registers
    // it on its first start): the program folder's file is read without one.
    if (!line.dataSource && !DataSourceExists(dataSource)) {
        if (db.ConnectFile(file)) return std::string();
        return "cannot open the database file '" + file.str() + "'" + ConnectFailure(db);
    }
    if (db.Connect(dataSource, settings.strDbUser, settings.strDbPassword, file))
        return std::string();
    return "cannot open the database through the ODBC data source '" + dataSource.str() + "'" +
           (file.IsEmpty() ? std::string() : " with the file '" + file.str() + "'") +
           ConnectFailure(db);
}

// The program's own database, when the command line names no other, is made on its first
// use as the window's start makes it: a headless server or the follow unit needs no
// window opened before.
bool MakeDefaultDatabase(const CommandLine& line)
{
    if (line.dataSource || line.databaseFile) return true;
    const CString folder = ProgramFolder();
    if (folder.IsEmpty()) {
        Error(
            "no folder for the program's files: neither FRAGORA_PROGRAM_DIR, XDG_DATA_HOME "
            "nor HOME is set");
        return false;
    }
    const std::optional<CString> problem = MakeProgramDatabase(folder);
    if (problem) Error(problem->str());
    return !problem;
}

bool Connect(CKillDb& db, const CommandLine& line, const Settings& settings)
{
    const std::string failure = ConnectionFailure(db, line, settings);
    if (!failure.empty()) Error(failure);
    return failure.empty();
}

// Another program's database, or a file that is none, is named as such: its empty
// answers would read as a database without kills.
bool HoldsKillTables(CKillDb& db)
{
    const CString message = NotAKillDatabaseMessage(db);
    if (message.IsEmpty()) return true;
    Error(MessageLine(message));
    return false;
}

int Print(const ResultTable& table, OutputFormat format)
{
    const std::string text = FormatResult(table, format);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

int Interrupted()
{
    Error("stopped");
    return kExitInterrupted;
}

// A typed nickname and the one a run took for it, as the window takes it.
struct TypedNick {
    const char* option;
    CString typed;
    CString taken;
};

// Which player a typed beginning stood for goes to standard error, so that a script's
// output stays the table alone. Only a result that shows nothing leaves open whether a
// nickname names anybody: one that names nobody at all (any time, either side) is an
// error rather than a table of zeros that looks like an answer.
bool CheckNicks(CKillDb& db, const std::vector<TypedNick>& nicks, bool resultIsEmpty)
{
    for (const TypedNick& nick : nicks) {
        if (!SameNick(nick.typed, nick.taken))
            Error(nick.option + (" '" + Latin1ToUtf8(nick.typed).str() + "' taken as '" +
                                 Latin1ToUtf8(nick.taken).str() + "'"));
    }
    if (!resultIsEmpty) return true;
    std::vector<std::optional<CString>> typed;
    for (const TypedNick& nick : nicks) typed.push_back(nick.typed);
    if (const auto nobody = NickNamingNobody(db, typed)) {
        Error("no player named '" + Latin1ToUtf8(*nobody).str() + "'");
        return false;
    }
    return true;
}

int RunWeapons(CKillDb& db, const CommandLine& line)
{
    StatisticsProgress progress;
    const WeaponsAnswer answer = AnswerWeapons(db, line.question, progress);
    progress.ClearLine();
    if (answer.view.stopped) return Interrupted();
    std::vector<TypedNick> nicks;
    if (line.question.winner) nicks.push_back({"--winner", *line.question.winner, *answer.winner});
    if (line.question.loser) nicks.push_back({"--loser", *line.question.loser, *answer.loser});
    if (!CheckNicks(db, nicks, ShowsNothing(answer.view))) return kExitFailure;
    return Print(WeaponsTable(answer.view), line.format);
}

int RunEnemies(CKillDb& db, const CommandLine& line)
{
    StatisticsProgress progress;
    const EnemiesAnswer answer = AnswerEnemies(db, line.question, progress);
    progress.ClearLine();
    if (answer.view.stopped) return Interrupted();
    if (!CheckNicks(db, {{"--winner", *line.question.winner, answer.winner}},
                    ShowsNothing(answer.view)))
        return kExitFailure;
    return Print(EnemiesTable(answer.view), line.format);
}

int RunNicks(CKillDb& db, const CommandLine& line)
{
    const NicksAnswer answer = AnswerNicks(db, line.question);
    if (line.question.victimsOf &&
        !CheckNicks(db, {{"--victims-of", *line.question.victimsOf, *answer.victimsOf}},
                    ShowsNothing(answer.nicks)))
        return kExitFailure;
    return Print(NicksTable(answer.nicks), line.format);
}

int RunPlayers(CKillDb& db, const CommandLine& line)
{
    const auto rows = AnswerPlayers(db, line.question);
    if (!rows) {
        Error("the database could not rank the players");
        return kExitFailure;
    }
    return Print(PlayersTable(*rows), line.format);
}

int RunClans(CKillDb& db, const CommandLine& line)
{
    const auto rows = ComputeClans(db, TimeFilter(line.question));
    if (!rows) {
        Error("the database could not rank the players");
        return kExitFailure;
    }
    return Print(ClansTable(*rows), line.format);
}

int RunTrend(CKillDb& db, const CommandLine& line)
{
    const TrendAnswer answer = AnswerTrend(db, line.question);
    if (!answer.trend) {
        Error("the database could not compute the skill over time");
        return kExitFailure;
    }
    std::vector<TypedNick> nicks = {{"--winner", *line.question.winner, answer.winner}};
    if (line.question.loser) nicks.push_back({"--loser", *line.question.loser, *answer.loser});
    if (!CheckNicks(db, nicks, ShowsNothing(*answer.trend))) return kExitFailure;
    return Print(TrendTable(*answer.trend), line.format);
}

// Every request of the server opens its connections as the other commands do; a
// database that is away at the start is only a 503 until it comes.
int RunServe(const CommandLine& line, const Settings& settings)
{
    // A database that is there but is another program's would serve empty pages: it is
    // named at once instead. One that is away is left to the requests.
    CKillDb first;
    if (ConnectionFailure(first, line, settings).empty() && !HoldsKillTables(first))
        return kExitFailure;
    first.Close();
    ServeOptions options;
    options.host = line.listenHost;
    options.port = line.listenPort;
    if (line.maxConnections) options.maxConnections = *line.maxConnections;
    if (line.maxConnectionsPerAddress)
        options.maxConnectionsPerAddress = *line.maxConnectionsPerAddress;
    return RunWebServer(options,
                        [&line, &settings](CKillDb& db) { return Connect(db, line, settings); });
}

// Waits for the game to write to its kill logs; false when the follower is to stop. A kills
// folder that is removed (a reinstall, a rotation script) is said once and looked for until
// it is back; the wait ends then, since logs may have been written to it already.
bool WaitForWrites(CFolderWatch& watch, const CommandLine& line, int timeoutMilliseconds)
{
    for (;;) {
        const CFolderWatch::Wait wait = watch.WaitForChange(timeoutMilliseconds);
        if (wait != CFolderWatch::Wait::FolderGone) return wait != CFolderWatch::Wait::Stopped;
        Error("the kill logs' folder in '" + line.gameDir +
              "' was removed or moved away; waiting for it to come back");
    }
}

// Following a running server: an import now and one after each write of the game to its
// kill logs, each told in one line. While the database is away the logs stay in place, and
// it is tried again after a growing pause, whatever the game writes meanwhile.
int FollowImports(CKillDb& db, const CommandLine& line, const Settings& settings)
{
    CFolderWatch watch;
    // The folder part of the kill logs' pattern, found in any letter case.
    if (!watch.Watch(KillLogFolder(settings.strSoldatDir), "KillLog*.txt")) {
        Error("cannot watch the kill logs' folder in '" + line.gameDir + "'");
        return kExitFailure;
    }
    int retry = kFirstRetryMilliseconds;
    bool connected = true;  // main() connected before the first import
    while (!g_stopRequested) {
        ImportProgress progress;
        connected = connected || Connect(db, line, settings);
        const bool imported = connected && ImportKillLogFiles(db, settings, progress) !=
                                               ImportOutcome::DatabaseFailed;
        progress.ClearLine();
        if (imported) {
            retry = kFirstRetryMilliseconds;
            std::printf("%s logs %d kills %lld\n",
                        CTime::GetCurrentTime().Format("%Y-%m-%d %H:%M:%S").GetString(),
                        progress.Logs(), progress.Kills());
            std::fflush(stdout);
            if (!WaitForWrites(watch, line, -1)) break;
            continue;
        }
        // Nothing of the failed batch is stored; a new connection is made for the next try.
        db.Close();
        connected = false;
        Error(FormatString("the database cannot be reached; trying again in %d s", retry / 1000)
                  .str());
        const auto tryAgain = std::chrono::steady_clock::now() + std::chrono::milliseconds(retry);
        bool waiting = true;
        for (int left = retry; waiting && left > 0;) {
            waiting = WaitForWrites(watch, line, left);
            left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                        tryAgain - std::chrono::steady_clock::now())
                                        .count());
        }
        if (!waiting) break;
        retry = std::min(retry * 2, kLongestRetryMilliseconds);
    }
    return 0;
}

int RunImport(CKillDb& db, const CommandLine& line, Settings settings)
{
    CString gameDir = line.gameDir;
    if (!std::filesystem::is_directory(gameDir.str())) {
        Error("no game folder '" + line.gameDir + "'");
        return kExitFailure;
    }
    if (gameDir.Right(1) != "/") gameDir += "/";
    settings.strSoldatDir = gameDir;
    if (line.backup) settings.bBackupLogFiles = *line.backup;
    if (line.joinMultiple) settings.bJoinMultiple = *line.joinMultiple;
    if (line.defaultNick) settings.strDefaultNick = *line.defaultNick;
    if (line.follow) return FollowImports(db, line, settings);

    ImportProgress progress;
    const ImportOutcome outcome = ImportKillLogFiles(db, settings, progress);
    progress.ClearLine();
    if (outcome == ImportOutcome::NoKillLogs) Error("no kill logs found in '" + line.gameDir + "'");

    ResultTable table;
    table.columns = {{"logs", true}, {"kills", true}};
    table.rows.push_back(
        {FormatString("%d", progress.Logs()), FormatString("%lld", progress.Kills())});
    const int printed = Print(table, line.format);
    if (g_stopRequested) return Interrupted();
    return progress.Failed() ? kExitFailure : printed;
}

// The program never makes tables itself; this is how a database gets them, once.
int RunInitDb(const CommandLine& line, const Settings& settings)
{
    const std::string target =
        line.databaseFile ? "the database file '" + *line.databaseFile + "'"
                          : "the database of the ODBC data source '" + *line.dataSource + "'";
    DatabaseCreation made = DatabaseCreation::Failed;
    if (line.databaseFile && !std::filesystem::exists(*line.databaseFile)) {
        const std::filesystem::path folder =
            std::filesystem::absolute(*line.databaseFile).parent_path();
        if (!std::filesystem::is_directory(folder)) {
            Error("cannot make " + target + ": there is no folder '" + folder.string() + "'");
            return kExitFailure;
        }
        made = CreateKillDatabase(*line.databaseFile);
    } else {
        CKillDb db;
        if (!Connect(db, line, settings)) return kExitFailure;
        made = CreateKillTables(db);
    }
    switch (made) {
        case DatabaseCreation::Created:
            std::printf("Made the tables of the kill database in %s.\n", target.c_str());
            return 0;
        case DatabaseCreation::AlreadyThere:
            Error(target + " already has kill database tables; it was left unchanged");
            return kExitFailure;
        case DatabaseCreation::Failed:
            break;
    }
    Error("cannot make the tables in " + target + " (may its user create tables?)");
    return kExitFailure;
}

}  // namespace

int main(int argc, char** argv)
{
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    if (!parsed.commandLine) {
        Error(parsed.error);
        const std::string command = parsed.command.empty() ? "" : parsed.command + " ";
        std::fprintf(stderr, "Try 'fragora-stats %s--help'.\n", command.c_str());
        return kExitUsage;
    }
    const CommandLine& line = *parsed.commandLine;
    if (line.command == StatsCommand::Help) {
        const std::string usage =
            line.helpCommand.empty() ? GeneralUsage() : CommandUsage(line.helpCommand);
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (line.command == StatsCommand::Version) {
        std::printf("fragora-stats %s\n", FRAGORA_VERSION);
        return 0;
    }

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    const Settings settings = ReadSettings();
    if (line.command == StatsCommand::InitDb) return RunInitDb(line, settings);
    // The server only reads: it waits for a database rather than making an empty one.
    if (line.command == StatsCommand::Serve) return RunServe(line, settings);
    CKillDb db;
    if (!MakeDefaultDatabase(line) || !Connect(db, line, settings) || !HoldsKillTables(db) ||
        !UpToDate(db))
        return kExitFailure;
    switch (line.command) {
        case StatsCommand::Weapons:
            return RunWeapons(db, line);
        case StatsCommand::Enemies:
            return RunEnemies(db, line);
        case StatsCommand::Nicks:
            return RunNicks(db, line);
        case StatsCommand::Players:
            return RunPlayers(db, line);
        case StatsCommand::Clans:
            return RunClans(db, line);
        case StatsCommand::Trend:
            return RunTrend(db, line);
        case StatsCommand::Import:
            return RunImport(db, line, settings);
        default:
            return kExitUsage;
    }
}
