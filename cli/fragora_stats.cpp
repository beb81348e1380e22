// fragora-stats: the statistics and the import of the Fragora database on the command
// line, for scripts, spreadsheets and dedicated servers. The numbers, their order and
// their rounding are the main window's: both are views of the same core.
//
// Exit status: 0 done (an unknown nickname gives an empty result, not an error), 1 the
// database could not be opened or the import reported a failure, 2 a wrong command
// line, 130 stopped by an interrupt.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/program_folder.h"
#include "app/settings.h"
#include "cli/command_line.h"
#include "cli/result_table.h"
#include "cli/terminal_progress.h"
#include "db/kill_db.h"
#include "db/kill_schema.h"
#include "db/kill_statements.h"
#include "import/kill_log_import.h"
#include "stats/nick_lists.h"
#include "stats/top_enemies.h"
#include "stats/weapon_stats.h"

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
}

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

private:
    TerminalProgress m_progress;
};

class ImportProgress : public ImportReporter {
public:
    void SetCaption(const CString& caption) override { m_progress.SetCaption(caption); }
    void SetPos(int position) override { m_progress.SetPos(position); }
    void SetRange(short low, short high) override { m_progress.SetRange(low, high); }
    void StepIt() override
    {
        ++m_nFiles;
        m_progress.StepIt();
    }
    void ShowMessage(const CString& text) override
    {
        m_progress.Clear();
        Error(MessageLine(text));
        m_bFailed = true;
    }
    bool AbortRequested() override { return g_stopRequested != 0; }
    void KillsCommitted(int kills) override { m_nKills += kills; }

    int Files() const { return m_nFiles; }
    long long Kills() const { return m_nKills; }
    bool Failed() const { return m_bFailed; }

private:
    TerminalProgress m_progress;
    int m_nFiles = 0;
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

bool Connect(CKillDb& db, const CommandLine& line, const Settings& settings)
{
    if (line.databaseFile) {
        const std::string& file = *line.databaseFile;
        if (!std::filesystem::is_regular_file(file)) {
            Error("no database file '" + file + "'");
            return false;
        }
        if (db.ConnectFile(file)) return true;
        Error("cannot open the database file '" + file + "'");
        return false;
    }
    // Without --dsn the window's own database: its data source with its file.
    const CString dataSource = line.dataSource ? CString(*line.dataSource) : CString("Fragora");
    const CString file = line.dataSource ? CString() : ProgramFolder() + "/" + kDatabaseFileName;
    if (db.Connect(dataSource, settings.strDbUser, settings.strDbPassword, file)) return true;
    Error("cannot open the database through the ODBC data source '" + dataSource.str() + "'" +
          (file.IsEmpty() ? std::string() : " with the file '" + file.str() + "'"));
    return false;
}

StatisticsFilter TimeFilter(const CommandLine& line)
{
    StatisticsFilter filter;
    filter.byTime = line.fromKey || line.toKey;
    filter.fromKey = line.fromKey.value_or("00010101000000");
    filter.toKey = line.toKey.value_or("99991231235900");
    return filter;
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

bool IsAscii(const CString& text)
{
    for (char ch : text.str()) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

// Looking a typed winner up in the winner list reads every kill, which costs more than
// the whole view. A view that shows the typed nickname killed somebody proves that it
// is an entry of that list already (the database compares A-Z without regard to case,
// as the list does for a text of such letters), and then the window's numbers are the
// view's; only a nickname that killed nobody is looked up, and the view computed again
// when the lookup gives another one.
template <class View>
View ComputeForWinner(CKillDb& db, StatisticsFilter& filter, const CString& typed,
                      const std::function<View()>& compute,
                      const std::function<bool(const View&)>& winnerKilled)
{
    std::optional<View> first;
    if (!typed.IsEmpty() && IsAscii(typed)) {
        filter.winner = typed;
        first = compute();
        if (first->stopped || winnerKilled(*first)) return *first;
    }
    const CString resolved = ResolveWinnerNick(db, filter, typed);
    if (first && resolved == typed) return *first;
    filter.winner = resolved;
    return compute();
}

int RunWeapons(CKillDb& db, const CommandLine& line)
{
    StatisticsFilter filter = TimeFilter(line);
    filter.byWinner = line.winner.has_value();
    filter.byLoser = line.loser.has_value();
    const std::vector<WeaponListEntry> weapons = ReadWeaponList(db);
    StatisticsProgress progress;
    const std::function<WeaponView()> compute = [&] {
        return ComputeWeaponView(db, filter, weapons, progress);
    };
    WeaponView view;
    if (filter.byWinner && !filter.byLoser) {
        view =
            ComputeForWinner<WeaponView>(db, filter, *line.winner, compute,
                                         [](const WeaponView& v) { return v.total.kills != "0"; });
    } else {
        // Resolved in the window's order: the loser among the chosen winner's victims.
        if (filter.byWinner) filter.winner = ResolveWinnerNick(db, filter, *line.winner);
        if (filter.byLoser) filter.loser = ResolveLoserNick(db, filter, *line.loser);
        view = compute();
    }
    if (view.stopped) return Interrupted();
    ResultTable table;
    table.columns = {
        {"weapon"}, {"kills", true}, {"deaths", true}, {"suicides", true}, {"skill", true}};
    for (const WeaponRow& row : view.rows)
        table.rows.push_back({row.weapon, row.kills, row.deaths, row.suicides, row.skill});
    const WeaponRow& total = view.total;
    table.rows.push_back({total.weapon, total.kills, total.deaths, total.suicides, total.skill});
    return Print(table, line.format);
}

int RunEnemies(CKillDb& db, const CommandLine& line)
{
    StatisticsFilter filter = TimeFilter(line);
    filter.byWinner = true;
    StatisticsProgress progress;
    // Every listed enemy was killed by the player, so a list proves the player killed.
    const EnemyView view = ComputeForWinner<EnemyView>(
        db, filter, *line.winner, [&] { return ComputeTopEnemies(db, filter, progress); },
        [](const EnemyView& v) { return !v.rows.empty(); });
    if (view.stopped) return Interrupted();
    ResultTable table;
    table.columns = {{"enemy"}, {"kills", true}, {"deaths", true}, {"skill", true}};
    for (const EnemyRow& row : view.rows)
        table.rows.push_back({row.enemy, row.kills, row.deaths, row.skill});
    return Print(table, line.format);
}

int RunNicks(CKillDb& db, const CommandLine& line)
{
    StatisticsFilter filter = TimeFilter(line);
    filter.byWinner = line.victimsOf.has_value();
    filter.winner = line.victimsOf.value_or(CString());
    ResultTable table;
    table.columns = {{"nick"}};
    for (const CString& nick :
         filter.byWinner ? ReadLoserNicks(db, filter) : ReadWinnerNicks(db, filter))
        table.rows.push_back({nick});
    return Print(table, line.format);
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

    ImportProgress progress;
    const ImportOutcome outcome = ImportKillLogFiles(db, settings, progress);
    if (outcome == ImportOutcome::NoKillLogs) Error("no kill logs found in '" + line.gameDir + "'");

    ResultTable table;
    table.columns = {{"logs", true}, {"kills", true}};
    table.rows.push_back(
        {FormatString("%d", progress.Files()), FormatString("%lld", progress.Kills())});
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
        std::fputs("Try 'fragora-stats --help'.\n", stderr);
        return kExitUsage;
    }
    const CommandLine& line = *parsed.commandLine;
    if (line.command == StatsCommand::Help) {
        std::fputs(kUsageText, stdout);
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
    CKillDb db;
    if (!Connect(db, line, settings) || !UpToDate(db)) return kExitFailure;
    switch (line.command) {
        case StatsCommand::Weapons:
            return RunWeapons(db, line);
        case StatsCommand::Enemies:
            return RunEnemies(db, line);
        case StatsCommand::Nicks:
            return RunNicks(db, line);
        case StatsCommand::Import:
            return RunImport(db, line, settings);
        default:
            return kExitUsage;
    }
}
