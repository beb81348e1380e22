// fragora-stats run as a process on fixture databases: its output read back by a CSV
// reader and a JSON parser, compared with what the main window shows for the same
// filter, and its exit status and standard error on wrong input.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/csv_reader.h"
#include "tests/stats/statistics_fixture.h"

namespace fs = std::filesystem;

namespace {

// The file names in a game folder's kill-log folder, in name order.
std::vector<std::string> SortedKillLogNames(const TempDir& game)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(game.file("Logs/Kills")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct ProcessRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProcessRun RunStats(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(FRAGORA_STATS_PROGRAM, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Runs the program with a program folder of its own (no settings of the user's).
ProcessRun RunStats(const QStringList& arguments, const std::string& programDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FRAGORA_PROGRAM_DIR", QString::fromStdString(programDir));
    return RunStats(arguments, environment);
}

// The records of CSV output; a malformed text fails the test.
CsvRows Csv(const std::string& text)
{
    const std::optional<CsvRows> rows = ReadCsv(text);
    EXPECT_TRUE(rows.has_value()) << text;
    return rows.value_or(CsvRows{});
}

std::vector<std::vector<std::string>> ListRows(const CListCtrl& list, int columns)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column) cells.push_back(Cell(list, row, column));
        rows.push_back(cells);
    }
    return rows;
}

QStringList FilterArguments(const Filter& filter)
{
    QStringList arguments;
    if (filter.winner) arguments << "--winner" << QString::fromStdString(*filter.winner);
    if (filter.loser) arguments << "--loser" << QString::fromStdString(*filter.loser);
    // The window's range below, to the minute.
    if (filter.range)
        arguments << "--from"
                  << "2024-02-10 13:27"
                  << "--to"
                  << "2024-03-05 23:59";
    return arguments;
}

TEST(FragoraStats, WeaponsAndEnemiesAreTheWindowsNumbersInTheWindowsOrder)
{
    const std::vector<TestKill> kills = FilterCaseKills();
    MainWindowFixture window;
    window.database().InsertKills(kills);
    const QString file = QString::fromStdString(window.database().file());
    const TempDir programDir;
    window.Run([&](CFragoraDlg& dlg) {
        dlg.m_timeFrom = CTime(2024, 2, 10, 13, 27, 41);
        dlg.m_timeTo = CTime(2024, 3, 5, 23, 59, 59);
        for (const auto& [name, filter] : FilterCases(kills)) {
            SCOPED_TRACE(name);
            dlg.m_bFilterWinner = filter.winner.has_value();
            dlg.m_bFilterLoser = filter.loser.has_value();
            dlg.m_bFilterTime = filter.range.has_value();
            if (filter.winner) dlg.m_cbWinner.SetWindowText(filter.winner->c_str());
            if (filter.loser) dlg.m_cbLoser.SetWindowText(filter.loser->c_str());
            RunChain(dlg, StatisticsThreadProc);

            const ProcessRun run =
                RunStats(QStringList{"--database", file, "--format", "csv", "weapons"} +
                             FilterArguments(filter),
                         programDir.path());
            ASSERT_EQ(run.exitCode, 0) << run.err;
            std::vector<std::vector<std::string>> expected = {
                {"weapon", "kills", "deaths", "suicides", "skill"}};
            for (auto& row : ListRows(dlg.m_listWeapons, 5)) expected.push_back(row);
            expected.push_back(ListRows(dlg.m_listTotal, 5).front());
            EXPECT_EQ(Csv(run.out), expected);
        }

        // Top enemies of a winner typed in other letter case.
        ChooseMode(dlg, IDC_MODE_ENEMIES);
        dlg.m_bFilterTime = FALSE;
        dlg.m_cbWinner.SetWindowText("major");
        RunChain(dlg, StatisticsThreadProc);
        ASSERT_GT(dlg.m_listEnemies.GetItemCount(), 3);
        const ProcessRun run =
            RunStats({"--database", file, "enemies", "--winner", "major", "--format", "csv"},
                     programDir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::vector<std::string>> expected = {{"enemy", "kills", "deaths", "skill"}};
        for (auto& row : ListRows(dlg.m_listEnemies, 4)) expected.push_back(row);
        EXPECT_EQ(Csv(run.out), expected);
    });
}

class FragoraStatsOnFixture : public testing::Test {
protected:
    FragoraStatsOnFixture()
    {
        m_database.InsertKills({
            {20240301, 100000, "Jos\xE9", "Bob \"The, Builder\"", "Rock'n'Roll"},
            {20240301, 100001, "Jos\xE9", "Bob \"The, Builder\"", "Rock'n'Roll"},
            {20240301, 100002, "Bob \"The, Builder\"", "Jos\xE9", "Rock'n'Roll"},
            {20240301, 100003, "Jos\xE9", "Ann", "Gun"},
            {20240302, 100000, "Ann", "Ann", "Gun"},
        });
    }

    ProcessRun Stats(QStringList arguments) const
    {
        return RunStats(
            QStringList{"--database", QString::fromStdString(m_database.file())} + arguments,
            m_programDir.path());
    }

    TestDatabase m_database;
    TempDir m_programDir;
};

TEST_F(FragoraStatsOnFixture, JsonIsAnArrayOfObjectsWithNumbersAsNumbers)
{
    // Latin-1 nicknames come out as UTF-8, and a UTF-8 argument finds them.
    const ProcessRun run = Stats({"weapons", "--winner", "Jos\u00e9", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    ASSERT_TRUE(document.isArray());
    const QJsonArray rows = document.array();
    ASSERT_EQ(rows.size(), 3);                                  // two weapons and the total
    EXPECT_EQ(rows[0].toObject()["weapon"].toString(), "Gun");  // 100.0 stands first
    const QJsonObject rock = rows[1].toObject();
    EXPECT_EQ(rock["weapon"].toString(), "Rock'n'Roll");
    EXPECT_TRUE(rock["kills"].isDouble());
    EXPECT_EQ(rock["kills"].toDouble(), 2);
    EXPECT_EQ(rock["deaths"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(rock["skill"].toDouble(), 66.7);
    EXPECT_EQ(rows[2].toObject()["weapon"].toString(), "Total");
    EXPECT_EQ(rows[2].toObject()["kills"].toDouble(), 3);

    // Without a nickname filter the deaths and the skill are null.
    const ProcessRun all = Stats({"weapons", "--format", "json"});
    const QJsonObject gun =
        QJsonDocument::fromJson(QByteArray::fromStdString(all.out)).array()[0].toObject();
    EXPECT_EQ(gun["weapon"].toString(), "Gun");
    EXPECT_EQ(gun["suicides"].toDouble(), 1);
    EXPECT_TRUE(gun["deaths"].isNull());
    EXPECT_TRUE(gun["skill"].isNull());

    const ProcessRun nicks = Stats({"nicks", "--format", "json"});
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(nicks.out)).array(),
              (QJsonArray{QJsonObject{{"nick", "Bob \"The, Builder\""}},
                          QJsonObject{{"nick", "Jos\u00e9"}}}));
}

TEST_F(FragoraStatsOnFixture, PlayersAndTrendGiveTheRankingAndTheSkillOverTime)
{
    const ProcessRun players = Stats({"players", "--format", "csv"});
    ASSERT_EQ(players.exitCode, 0) << players.err;
    // Ann killed only herself: below the default minimum of one kill. The rating's order.
    EXPECT_EQ(Csv(players.out),
              (std::vector<std::vector<std::string>>{
                  {"nick", "kills", "deaths", "suicides", "skill", "rating", "uncertainty",
                   "last_seen"},
                  {"Jos\u00e9", "3", "1", "0", "75.0", "1574", "125", "2024-03-01"},
                  {"Bob \"The, Builder\"", "1", "2", "0", "33.3", "1481", "133", "2024-03-01"}}));
    const ProcessRun everyone =
        Stats({"players", "--min-kills", "0", "--sort", "suicides", "--to", "2024-03-02"});
    ASSERT_EQ(everyone.exitCode, 0) << everyone.err;
    EXPECT_EQ(everyone.out,
              "nick                kills  deaths  suicides  skill  rating  uncertainty  last_seen\n"
              "Ann                     0       1         1    0.0    1444          157  2024-03-02\n"
              "Jos\u00e9                    3       1         0   75.0    1574          125  2024-03-01\n"
              "Bob \"The, Builder\"      1       2         0   33.3    1481          133  2024-03-01\n");

    // One session of four kills and deaths, matched as in the window.
    const ProcessRun trend = Stats({"trend", "--winner", "jos", "--format", "json"});
    ASSERT_EQ(trend.exitCode, 0) << trend.err;
    EXPECT_EQ(trend.out,
              "[\n  {\"start\": \"2024-03-01 10:00\", \"kills\": 3, \"deaths\": 1, "
              "\"skill\": 75.0}\n]\n");
    const ProcessRun pair = Stats({"trend", "--winner", "Jos\u00e9", "--loser", "ann"});
    ASSERT_EQ(pair.exitCode, 0) << pair.err;
    EXPECT_EQ(pair.out,
              "start             kills  deaths  skill\n"
              "2024-03-01 10:00      1       0  100.0\n");
}

TEST_F(FragoraStatsOnFixture, CsvAndTableKeepNicknamesWhole)
{
    const ProcessRun csv = Stats({"--format", "csv", "nicks", "--victims-of", "Jos\u00e9"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(Csv(csv.out),
              (std::vector<std::vector<std::string>>{{"nick"}, {"Ann"}, {"Bob \"The, Builder\""}}));

    const ProcessRun table = Stats({"enemies", "--winner", "jos\u00e9"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(table.out,
              "enemy               kills  deaths  skill\n"
              "Bob \"The, Builder\"      1       2  33.33\n");
}

TEST_F(FragoraStatsOnFixture, WrongInputIsReportedOnStandardErrorWithAStatus)
{
    const struct {
        QStringList arguments;
        int exitCode;
        std::string err;  // a part of standard error; empty: nothing on it
        std::string out;  // a part of standard output
    } cases[] = {
        {{"weapons", "--bogus"}, 2, "unknown option --bogus", ""},
        {{"weapons", "--from", "2024-02-30"}, 2, "is no time", ""},
        {{"enemies"}, 2, "enemies needs --winner", ""},
        {{"--format", "xml", "nicks"}, 2, "unknown format 'xml'", ""},
        {{"import"}, 2, "import takes one game folder", ""},
        {{"players", "--min-kills", "-1"}, 2, "is no number of kills", ""},
        {{"players", "--sort", "name"}, 2, "unknown sort column 'name'", ""},
        {{"trend"}, 2, "trend needs --winner", ""},
        {{"trend", "--winner", "Ann", "--min-kills", "1"}, 2, "does not go with this command", ""},
        {{"serve", "--format", "json"}, 2, "option --format does not go with this command", ""},
        {{"init-db", "--format", "csv"}, 2, "option --format does not go with this command", ""},
        {{"serve", "--max-connections", "0"}, 2, "is no number from 1 to 100000", ""},
        // Twice is a mistake even when both say the same.
        {{"weapons", "--winner", "Ann", "--winner", "Ann"}, 2, "option --winner is given twice", ""},
        {{"--format", "csv", "nicks", "--format=csv"}, 2, "option --format is given twice", ""},
        {{"nicks", "--from", "2024-03-02", "--to", "2024-03-01"}, 2, "ends before it begins", ""},
        // Nobody by that name, on either side and at any time: an error, not zeros.
        {{"enemies", "--winner", "Nobody"}, 1, "no player named 'Nobody'", ""},
        {{"weapons", "--winner", "Nobody"}, 1, "no player named 'Nobody'", ""},
        {{"weapons", "--winner", "Ann", "--loser", "x\u00e9"}, 1, "no player named 'x\u00e9'", ""},
        {{"nicks", "--victims-of", "Nobody"}, 1, "no player named 'Nobody'", ""},
        // A wrong line points at its command's help, or at the general one.
        {{"weapons", "--winner", ""}, 2, "option --winner needs a NICK", ""},
        {{"weapons", "--winner", "Ann", "--winner", "bo"}, 2, "--winner is given twice", ""},
        {{"bogus"}, 2, "unknown command 'bogus'", ""},
        {{"trend", "--winner", "Nobody"}, 1, "no player named 'Nobody'", ""},
        // A player without kills in the range, or one who only died, is no error.
        {{"weapons", "--winner", "jos\u00e9", "--from", "2024-03-02", "--format", "csv"},
         0,
         "",
         "Total,0,0,0,0.0\r\n"},
        {{"enemies", "--winner", "ann", "--format", "csv"}, 0, "", "enemy,kills,deaths,skill\r\n"},
        // A nickname that only begins an entry takes the first such entry, as in the
        // window, and says so.
        {{"weapons", "--winner", "bo", "--format", "csv"},
         0,
         "--winner 'bo' taken as 'Bob \"The, Builder\"'",
         "Total,1,2,0,33.3\r\n"},
        {{"weapons", "--loser", "b", "--format", "csv"},
         0,
         "--loser 'b' taken as 'Bob \"The, Builder\"'",
         "Total,2,1,0,66.7\r\n"},
        {{"nicks", "--victims-of", "jo", "--format", "csv"},
         0,
         "--victims-of 'jo' taken as 'Jos\u00e9'",
         "nick\r\nAnn\r\n\"Bob"},
        {{"nicks", "--victims-of", "bob", "--from", "2024-03-01T10:00:02", "--to",
          "2024-03-01 10:00:02"},
         0,
         "--victims-of 'bob' taken as 'Bob \"The, Builder\"'",
         "nick\nJos\u00e9\n"},
        {{"--help"}, 0, "", "Usage: fragora-stats"},
        {{"--version"}, 0, "", "fragora-stats 1.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProcessRun run = Stats(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        }
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        if (c.exitCode == 2) {
            const QStringList commands = {"weapons", "enemies", "nicks",   "players",
                                          "trend",   "import",  "init-db", "serve"};
            const auto command =
                std::find_if(c.arguments.begin(), c.arguments.end(),
                             [&](const QString& a) { return commands.contains(a); });
            const std::string help =
                command == c.arguments.end() ? "--help" : command->toStdString() + " --help";
            EXPECT_TRUE(QString::fromStdString(run.err).endsWith(
                QString::fromStdString("\nTry 'fragora-stats " + help + "'.\n")))
                << run.err;
        }
    }

    const ProcessRun missing =
        RunStats({"--database", "/nonexistent/Fragora.MDB", "nicks"}, m_programDir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent/Fragora.MDB"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");
}

// Every command the general help lists has a help of its own, by --help or -h on
// either side of the command, even after a faulty option.
TEST(FragoraStatsHelp, EveryListedCommandHasItsOwnHelp)
{
    const TempDir programDir;
    const ProcessRun general = RunStats({"-h"}, programDir.path());
    ASSERT_EQ(general.exitCode, 0);
    const size_t commandsAt = general.out.find("\nCommands:\n");
    const size_t optionsAt = general.out.find("\nOptions:\n");
    ASSERT_LT(commandsAt, optionsAt) << general.out;
    std::vector<std::string> commands;
    std::istringstream section(general.out.substr(commandsAt, optionsAt - commandsAt));
    for (std::string entry; std::getline(section, entry);) {
        // A command's line is indented by two; its text and continuations by more.
        if (entry.size() > 2 && entry.compare(0, 2, "  ") == 0 && entry[2] != ' ')
            commands.push_back(entry.substr(2, entry.find(' ', 2) - 2));
    }
    ASSERT_GE(commands.size(), 5u) << general.out;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const QString name = QString::fromStdString(command);
        const ProcessRun help = RunStats({name, "--help"}, programDir.path());
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.find("Usage: fragora-stats " + command + " "), 0u) << help.out;
        for (const std::string& other : commands) {
            if (other != command) {
                EXPECT_EQ(help.out.find("\n  " + other + " "), std::string::npos) << help.out;
            }
        }
        EXPECT_EQ(RunStats({"-h", name, "--bogus"}, programDir.path()).out, help.out);
    }
}

TEST_F(FragoraStatsOnFixture, WithoutADatabaseOptionTheWindowsDatabaseIsUsed)
{
    // The window's data source with the program folder's database and its settings.
    m_database.folder().write("Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\nDB_USER=admin\r\n");
    const ProcessRun run = RunStats({"nicks", "--format", "csv"}, m_database.folder().path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Csv(run.out).size(), 3u);  // the header and two winners

    const ProcessRun dsn =
        RunStats({"--dsn", "No Such Source", "nicks"}, m_database.folder().path());
    EXPECT_EQ(dsn.exitCode, 1);
    EXPECT_NE(dsn.err.find("'No Such Source'"), std::string::npos) << dsn.err;
}

// A user who never opened the window, as a headless server's account or the follow unit
// meets it: a home folder without the program's folder and without a data source Fragora.
// The command line makes the program's database where the window's start would, reads it
// without a data source and registers none.
TEST(FragoraStatsOnAFreshUser, MakesTheProgramsDatabaseAndUsesItWithoutADataSource)
{
    const TempDir home, game, odbc;
    odbc.write("odbcinst.ini",
               std::string("[SQLite3]\nDriver=") + FRAGORA_SQLITE3_ODBC_DRIVER + "\n");
    GameDirOptions options;
    options.directory = game.path();
    options.sessions = 2;
    options.demos = 0;
    const GameDirSummary summary = GenerateGameDir(options);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("FRAGORA_PROGRAM_DIR");
    environment.remove("XDG_DATA_HOME");
    environment.insert("HOME", QString::fromStdString(home.path()));
    // unixODBC finds the user's data sources in the account's home, not in HOME.
    const std::string userDataSources = home.file(".odbc.ini");
    environment.insert("ODBCINI", QString::fromStdString(userDataSources));
    environment.insert("ODBCSYSINI", QString::fromStdString(odbc.path()));

    const ProcessRun import =
        RunStats({"import", QString::fromStdString(game.path()), "--no-backup", "--format", "csv"},
                 environment);
    ASSERT_EQ(import.exitCode, 0) << import.err;
    EXPECT_EQ(Csv(import.out),
              (std::vector<std::vector<std::string>>{
                  {"logs", "kills"}, {"2", std::to_string(summary.expectedKills)}}));
    const std::string database = home.file(".local/share/fragora/Fragora.MDB");
    EXPECT_TRUE(fs::is_regular_file(database));
    const ProcessRun players = RunStats({"players", "--format", "csv"}, environment);
    ASSERT_EQ(players.exitCode, 0) << players.err;
    EXPECT_GT(Csv(players.out).size(), 2u) << players.out;
    // (unixODBC makes the user's file of data sources, empty, when it first looks in it.)
    EXPECT_EQ(fs::exists(userDataSources) ? TempDir::read(userDataSources) : "", "");

    // A data source of that name whose driver is missing (a clan's server data source
    // without its driver installed) is the user's mistake to hear about, not a reason to
    // read another database.
    odbc.write("odbc.ini", "[fragora]\nDriver=PostgreSQL Not Installed\n");
    const ProcessRun broken = RunStats({"players"}, environment);
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("through the ODBC data source 'Fragora'"), std::string::npos)
        << broken.err;
}

// An empty database and a generated game folder with a few kill logs.
class FragoraStatsImport : public testing::Test {
protected:
    GameDirSummary Generate(int logs)
    {
        GameDirOptions options;
        options.directory = m_game.path();
        options.sessions = logs;
        options.demos = 0;
        return GenerateGameDir(options);
    }

    ProcessRun Import(QStringList options) const
    {
        return RunStats(QStringList{"--database", QString::fromStdString(m_database.file()),
                                    "import", QString::fromStdString(m_game.path())} +
                            options,
                        m_programDir.path());
    }
    // Follows a simulated server flushing every `flushEveryMs` until both are stopped.
    void FollowServer(const char* flushEveryMs);

    TestDatabase m_database;
    TempDir m_game, m_programDir;
};

TEST_F(FragoraStatsImport, StoresTheLogsAsTheWindowsImportDoes)
{
    const GameDirSummary summary = Generate(3);
    const TempDir& game = m_game;
    const TestDatabase& database = m_database;
    const auto logs = [&] { return SortedKillLogNames(game); };
    const std::vector<std::string> before = logs();
    ASSERT_EQ(before.size(), 3u);

    const ProcessRun run = Import({"--backup", "--format", "csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Csv(run.out), (std::vector<std::vector<std::string>>{
                                {"logs", "kills"}, {"3", std::to_string(summary.expectedKills)}}));
    EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM kill"), summary.expectedKills);
    EXPECT_EQ(database.QueryInt("SELECT COUNT(*) FROM session"), 3);
    // Kept as backups under their set-aside names, so a second run finds nothing.
    for (const std::string& name : logs())
        EXPECT_NE(name.find(".txt_y"), std::string::npos) << name;
    const ProcessRun again = Import({});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.err.find("no kill logs found"), std::string::npos) << again.err;
}

TEST_F(FragoraStatsImport, AFailureIsALineOnStandardErrorAndAStatus)
{
    Generate(2);
    m_database.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON kill "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    const ProcessRun run = Import({"--no-backup"});
    EXPECT_EQ(run.exitCode, 1);
    // One line per message, the window's text with its line breaks made blanks.
    const std::string line = "fragora-stats: Can't insert new recordset to database (File ''";
    EXPECT_EQ(run.err.find(line), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    EXPECT_NE(run.err.find("'') The import is cancled"), std::string::npos) << run.err;
}

// A database that another program is writing: after a brief wait the run says so and
// reports nothing stored; the logs stay for the next run.
TEST_F(FragoraStatsImport, ADatabaseAnotherProgramWritesIsReportedAfterABriefWait)
{
    Generate(2);
    CKillDb other;
    ASSERT_TRUE(m_database.Connect(other));
    ASSERT_TRUE(other.BeginTransaction());
    ASSERT_TRUE(other.Execute("INSERT INTO session (id) VALUES (-1)"));

    const ProcessRun run = Import({"--no-backup", "--format", "csv"});
    EXPECT_TRUE(other.Rollback());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("The database is in use by another program"), std::string::npos)
        << run.err;
    EXPECT_EQ(Csv(run.out), (std::vector<std::vector<std::string>>{{"logs", "kills"}, {"0", "0"}}));
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), 0);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(m_game.file("Logs/Kills")), fs::directory_iterator()),
        2);
}

// Files that are no Fragora database: another program's SQLite database, an empty file
// and a text file. Every command says so with a status and no table; the import reads,
// renames and records nothing; each file stays byte for byte as it was.
TEST(FragoraStatsOnForeignFiles, EveryCommandRefusesAFileWithoutKillTablesAndLeavesItAlone)
{
    TestDatabase::OdbcConfigFolder();  // the test's own driver configuration
    const TempDir folder, programDir, game;
    GameDirOptions options;
    options.directory = game.path();
    options.sessions = 3;
    options.demos = 0;
    GenerateGameDir(options);
    const auto logs = [&] { return SortedKillLogNames(game); };
    const std::vector<std::string> before = logs();

    const std::string foreign = folder.file("other.db");
    {
        CKillDb db;
        ASSERT_TRUE(db.OpenConnection(("Driver=SQLite3;Database=" + foreign).c_str()));
        ASSERT_TRUE(db.Execute("CREATE TABLE note (text TEXT)"));
        ASSERT_TRUE(db.Execute("INSERT INTO note VALUES ('mine')"));
    }
    struct Case {
        std::string file;
        const char* why;
    };
    const Case files[] = {
        {foreign, "it holds no kill tables"},
        {folder.write("empty.db", ""), "it holds no kill tables"},
        {folder.write("notes.txt", "not a database\n"), "the file is no database at all"},
    };
    const QStringList commands[] = {
        {"import", QString::fromStdString(game.path()), "--backup"},
        {"weapons"},
        {"nicks"},
        {"enemies", "--winner", "Major"},
        {"players"},
        {"trend", "--winner", "Major"},
        {"serve", "--listen", "127.0.0.1:0"},
    };
    for (const Case& c : files) {
        const std::string bytes = TempDir::read(c.file);
        for (const QStringList& command : commands) {
            SCOPED_TRACE(c.file + " " + command.join(' ').toStdString());
            const ProcessRun run =
                RunStats(QStringList{"--database", QString::fromStdString(c.file)} + command,
                         programDir.path());
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "fragora-stats: ''" + c.file +
                                   "'' is not a Fragora database: " + c.why + ".\n");
            EXPECT_TRUE(TempDir::read(c.file) == bytes) << "the file changed";
            EXPECT_EQ(logs(), before);
        }
    }
}

// init-db makes the tables once: on a new file, on an empty database, and never on a
// database that has them.
TEST(FragoraStatsInitDb, MakesTheTablesOnceAndRefusesADatabaseThatHasThem)
{
    TestDatabase::OdbcConfigFolder();  // the test's own driver configuration
    const TempDir folder, programDir;
    const std::string made = folder.file("made.db");
    const std::string empty = folder.file("empty.db");
    folder.write("empty.db", "");  // an SQLite database without tables
    for (const std::string& file : {made, empty}) {
        const QStringList arguments{"init-db", "--database", QString::fromStdString(file)};
        const ProcessRun first = RunStats(arguments, programDir.path());
        EXPECT_EQ(first.exitCode, 0) << file << first.err;
        EXPECT_EQ(first.err, "");
        CKillDb db;
        ASSERT_TRUE(db.ConnectFile(file.c_str())) << file;
        EXPECT_TRUE(db.Execute("SELECT COUNT(*) FROM kill")) << file;
        EXPECT_STREQ(db.GetColumn(1), "0");
        ASSERT_TRUE(db.CloseCursor());
        ASSERT_TRUE(db.Execute("INSERT INTO session (id) VALUES (0)"));
        db.Close();

        const ProcessRun again = RunStats(arguments, programDir.path());
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_NE(again.err.find("already has kill database tables"), std::string::npos)
            << again.err;
        ASSERT_TRUE(db.ConnectFile(file.c_str()));
        EXPECT_TRUE(db.Execute("SELECT COUNT(*) FROM session"));
        EXPECT_STREQ(db.GetColumn(1), "1") << "left unchanged";
    }
    const ProcessRun noFolder =
        RunStats({"init-db", "--database", QString::fromStdString(folder.file("gone/x.db"))},
                 programDir.path());
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_NE(noFolder.err.find("there is no folder '" + folder.file("gone") + "'"),
              std::string::npos)
        << noFolder.err;
    const ProcessRun noTarget = RunStats({"init-db"}, programDir.path());
    EXPECT_EQ(noTarget.exitCode, 2);
    EXPECT_NE(noTarget.err.find("init-db needs --dsn NAME or --database FILE"), std::string::npos);
}

// Following a game server that writes as the game does: kills arrive while both run, the
// server's last flush too, and SIGTERM ends the follower with status 0 and nothing lost. The
// log the server wrote last is still in place: the server may start again and append to it.
// A server that flushes more often than the follower's settling time is followed as well.
TEST_F(FragoraStatsImport, FollowsAServerAndStopsOnSigterm)
{
    for (const char* flushEveryMs : {"200", "50"}) {
        SCOPED_TRACE(flushEveryMs);
        fs::remove_all(m_game.file("logs"));
        m_database.Exec("DELETE FROM kill");
        FollowServer(flushEveryMs);
    }
}

void FragoraStatsImport::FollowServer(const char* flushEveryMs)
{
    const std::string written = m_game.file("written.tsv");
    fs::create_directories(m_game.file("logs/kills"));
    QProcess server;
    server.start(
        SIMULATE_GAME_SERVER_PROGRAM,
        {QString::fromStdString(m_game.path()), "--kill-every-ms", "10", "--flush-every-ms",
         flushEveryMs, "--written-tsv", QString::fromStdString(written)});
    ASSERT_TRUE(server.waitForStarted());
    QProcess follower;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FRAGORA_PROGRAM_DIR", QString::fromStdString(m_programDir.path()));
    follower.setProcessEnvironment(environment);
    follower.start(FRAGORA_STATS_PROGRAM,
                   {"--database", QString::fromStdString(m_database.file()), "import",
                    QString::fromStdString(m_game.path()), "--follow", "--no-backup"});
    ASSERT_TRUE(follower.waitForStarted());

    // Waits (with a generous bound, for a loaded machine) until the database holds `kills`.
    const auto waitForKills = [&](long long kills) {
        for (int i = 0; i < 600 && m_database.QueryInt("SELECT COUNT(*) FROM kill") < kills; ++i)
            QThread::msleep(100);
        return m_database.QueryInt("SELECT COUNT(*) FROM kill");
    };
    EXPECT_GE(waitForKills(50), 50) << "while the server runs";
    ASSERT_EQ(server.state(), QProcess::Running);
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(30000));
    const std::string figures = server.readAllStandardOutput().toStdString();
    EXPECT_NE(figures.find(" dropped 0 "), std::string::npos) << figures;
    long long writtenKills = 0;
    std::ifstream tsv(written);
    for (std::string line; std::getline(tsv, line);) ++writtenKills;
    EXPECT_EQ(waitForKills(writtenKills), writtenKills);

    ::kill(static_cast<pid_t>(follower.processId()), SIGTERM);
    ASSERT_TRUE(follower.waitForFinished(30000));
    EXPECT_EQ(follower.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(follower.exitCode(), 0) << follower.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(follower.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(
            QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d logs \\d+ kills \\d+$")))
            << line.toStdString();
    EXPECT_EQ(m_database.QueryInt("SELECT COUNT(*) FROM kill"), writtenKills);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_game.file("logs/kills")), {}), 1);
}

}  // namespace
