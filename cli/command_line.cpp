#include "cli/command_line.h"

#include <map>
#include <vector>

#include "report/latin1_text.h"
#include "report/question_text.h"

const char* const kUsageText =
    "Usage: fragora-stats COMMAND [OPTIONS]\n"
    "\n"
    "Kill statistics of the Fragora database, and the import of kill logs.\n"
    "\n"
    "Commands:\n"
    "  weapons [--winner NICK] [--loser NICK] [--from TIME] [--to TIME]\n"
    "      kills, deaths, suicides and skill of the winner side with every weapon,\n"
    "      and the total row last\n"
    "  enemies --winner NICK [--from TIME] [--to TIME]\n"
    "      the players who killed NICK most often and whom NICK killed too,\n"
    "      strongest first (numbers seen from the enemy)\n"
    "  nicks [--victims-of NICK] [--from TIME] [--to TIME]\n"
    "      every nickname that killed somebody else, or the victims of NICK\n"
    "  players [--min-kills N] [--sort COLUMN] [--from TIME] [--to TIME]\n"
    "      the ranking of all players with at least N kills (default 1): kills,\n"
    "      deaths, suicides, skill (the kill share), rating and its uncertainty\n"
    "      (a rating that weighs each opponent, on Elo's scale) and the last day\n"
    "      seen; COLUMN is rating (default: the rating less twice its uncertainty),\n"
    "      skill, kills, deaths, suicides, last-seen or nick\n"
    "  clans [--from TIME] [--to TIME]\n"
    "      the clans by the tags in their members' nicknames ([RK] Wolf, {NoX}Raven,\n"
    "      =SK= Hawk, |TAG|Name, TAG|Name): members, kills, deaths, suicides and\n"
    "      skill of them all, and the member of the best rating; most kills first\n"
    "  trend --winner NICK [--loser NICK] [--from TIME] [--to TIME]\n"
    "      the skill of NICK over time (against one enemy), per play session or,\n"
    "      over more than 60 sessions, per day\n"
    "  serve [--listen HOST:PORT]\n"
    "      the statistics as web pages and JSON for a browser, read-only, at\n"
    "      http://127.0.0.1:8080/ by default, until stopped (SIGTERM or Ctrl-C)\n"
    "  import GAME_DIR [--backup|--no-backup] [--join-multiple|--no-join-multiple]\n"
    "         [--default-nick NICK] [--follow]\n"
    "      stores the kills of every kill log of the game folder; once the game is\n"
    "      done with a log, deletes it or keeps it as a backup (the defaults come\n"
    "      from the settings file). --follow goes on importing each time the game\n"
    "      writes to its logs, one line per import, until SIGTERM or Ctrl-C\n"
    "  init-db --dsn NAME | --database FILE\n"
    "      makes the tables of an empty kill database (SQLite or PostgreSQL), or\n"
    "      a new database file; a database that has them is left unchanged\n"
    "\n"
    "Options:\n"
    "  --dsn NAME          the ODBC data source (default: Fragora, with the program\n"
    "                      folder's database and DB_USER/DB_PASSWORD of Fragora.INI)\n"
    "  --database FILE     an SQLite database file instead of a data source\n"
    "  --format FORMAT     table (default), csv or json\n"
    "  -h, --help          this help; after a command, that command's help\n"
    "  --version\n"
    "\n"
    "TIME is \"YYYY-MM-DD HH:MM\" or \"YYYY-MM-DD\"; both ends of the range are included.\n"
    "A nickname is matched as in the window: an equal one ignoring letter case, else\n"
    "the first (alphabetically) that begins with it, which is said on standard error.\n"
    "A nickname that names no player is an error, and so is a range that ends before\n"
    "it begins.\n";

namespace {

const std::map<std::string, StatsCommand> kCommands = {
    {"weapons", StatsCommand::Weapons}, {"enemies", StatsCommand::Enemies},
    {"nicks", StatsCommand::Nicks},     {"players", StatsCommand::Players},
    {"clans", StatsCommand::Clans},     {"trend", StatsCommand::Trend},
    {"import", StatsCommand::Import},
    {"init-db", StatsCommand::InitDb},  {"serve", StatsCommand::Serve},
};

// Which subcommands take an option; the global ones are taken by all.
struct OptionRule {
    const char* name;
    bool takesValue;
    std::vector<StatsCommand> commands;  // empty: every command
};

const std::vector<StatsCommand> kRangedCommands = {StatsCommand::Weapons, StatsCommand::Enemies,
                                                   StatsCommand::Nicks, StatsCommand::Players,
                                                   StatsCommand::Clans,
                                                   StatsCommand::Trend};

const std::vector<OptionRule> kOptionRules = {
    {"--dsn", true, {}},
    {"--database", true, {}},
    {"--format", true, {}},
    {"--winner", true, {StatsCommand::Weapons, StatsCommand::Enemies, StatsCommand::Trend}},
    {"--loser", true, {StatsCommand::Weapons, StatsCommand::Trend}},
    {"--victims-of", true, {StatsCommand::Nicks}},
    {"--from", true, kRangedCommands},
    {"--to", true, kRangedCommands},
    {"--min-kills", true, {StatsCommand::Players}},
    {"--sort", true, {StatsCommand::Players}},
    {"--listen", true, {StatsCommand::Serve}},
    {"--backup", false, {StatsCommand::Import}},
    {"--no-backup", false, {StatsCommand::Import}},
    {"--join-multiple", false, {StatsCommand::Import}},
    {"--no-join-multiple", false, {StatsCommand::Import}},
    {"--default-nick", true, {StatsCommand::Import}},
    {"--follow", false, {StatsCommand::Import}},
};

const OptionRule* FindRule(const std::string& name)
{
    for (const OptionRule& rule : kOptionRules) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

bool Allowed(const OptionRule& rule, StatsCommand command)
{
    if (rule.commands.empty()) return true;
    for (StatsCommand allowed : rule.commands) {
        if (allowed == command) return true;
    }
    return false;
}

ParsedCommandLine Failure(const std::string& error)
{
    return {std::nullopt, error};
}

// Stores one option's value; an error text when the value is not fit.
std::string Apply(CommandLine& line, const std::string& name, const std::string& value)
{
    if (name == "--dsn") line.dataSource = value;
    // An option is never taken for a file name: "--database --help" made a database so named.
    if (name == "--database" && value.rfind('-', 0) == 0)
        return "option --database needs a file name, not '" + value + "'";
    if (name == "--database") line.databaseFile = value;
    if (name == "--format") {
        static const std::map<std::string, OutputFormat> formats = {{"table", OutputFormat::Table},
                                                                    {"csv", OutputFormat::Csv},
                                                                    {"json", OutputFormat::Json}};
        const auto format = formats.find(value);
        if (format == formats.end()) return "unknown format '" + value + "' (table, csv or json)";
        line.format = format->second;
    }
    if (name == "--winner") line.question.winner = Utf8ToLatin1(value);
    if (name == "--loser") line.question.loser = Utf8ToLatin1(value);
    if (name == "--victims-of") line.question.victimsOf = Utf8ToLatin1(value);
    if (name == "--default-nick") line.defaultNick = Utf8ToLatin1(value);
    if (name == "--from" || name == "--to") {
        const bool to = name == "--to";
        auto key = MomentKeyFromText(value, to);
        if (!key) return "option " + name + ": '" + value + "' is no time \"YYYY-MM-DD HH:MM\"";
        (to ? line.question.toKey : line.question.fromKey) = key;
    }
    if (name == "--min-kills") {
        const std::optional<long long> count = CountFromText(value);
        if (!count) return "option --min-kills: '" + value + "' is no number of kills";
        line.question.minKills = *count;
    }
    if (name == "--sort") {
        const std::optional<PlayerOrder> order = PlayerOrderFromName(value);
        if (!order)
            return "unknown sort column '" + value +
                   "' (rating, skill, kills, deaths, suicides, last-seen or nick)";
        line.question.order = *order;
    }
    if (name == "--listen") {
        // HOST:PORT, the host perhaps an IPv6 address in brackets.
        const size_t colon = value.rfind(':');
        const std::optional<long long> port =
            colon == std::string::npos ? std::nullopt : CountFromText(value.substr(colon + 1));
        std::string host = colon == std::string::npos ? std::string() : value.substr(0, colon);
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        if (!port || *port > 65535 || host.empty())
            return "option --listen: '" + value + "' is no HOST:PORT";
        line.listenHost = host;
        line.listenPort = static_cast<int>(*port);
    }
    if (name == "--backup" || name == "--no-backup") line.backup = name == "--backup";
    if (name == "--join-multiple" || name == "--no-join-multiple")
        line.joinMultiple = name == "--join-multiple";
    if (name == "--follow") line.follow = true;
    return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    std::optional<std::string> commandName;
    std::vector<std::string> operands;
    std::vector<std::pair<const OptionRule*, std::string>> options;
    bool onlyOperands = false;
    bool helpAsked = false;
    // A help request wins over a faulty rest of the line, so the first fault is kept
    // until the whole line has been read.
    std::string firstError;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!onlyOperands && (arg == "-h" || arg == "--help")) {
            helpAsked = true;
            continue;
        }
        if (onlyOperands || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!commandName && kCommands.count(arg)) {
                commandName = arg;
            } else {
                operands.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        if (arg == "--version") {
            line.command = StatsCommand::Version;
            return {line, {}};
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = FindRule(name);
        std::string value;
        if (!rule) {
            if (firstError.empty()) firstError = "unknown option " + name;
            continue;
        }
        if (equals != std::string::npos) {
            if (!rule->takesValue && firstError.empty())
                firstError = "option " + name + " takes no value";
            value = arg.substr(equals + 1);
        } else if (rule->takesValue) {
            if (i + 1 >= argc) {
                if (firstError.empty()) firstError = "option " + name + " needs a value";
                continue;
            }
            value = argv[++i];
        }
        options.emplace_back(rule, value);
    }
    if (helpAsked) {
        line.command = StatsCommand::Help;
        line.helpCommand = commandName.value_or(std::string());
        return {line, {}};
    }
    if (!firstError.empty()) return Failure(firstError);
    const std::optional<StatsCommand> command =
        commandName ? std::optional<StatsCommand>(kCommands.at(*commandName)) : std::nullopt;
    if (!command) {
        if (!operands.empty()) return Failure("unknown command '" + operands.front() + "'");
        return Failure("no command given");
    }
    line.command = *command;
    for (const auto& [rule, value] : options) {
        if (!Allowed(*rule, line.command))
            return Failure(std::string("option ") + rule->name + " does not go with this command");
        const std::string error = Apply(line, rule->name, value);
        if (!error.empty()) return Failure(error);
    }
    if (line.question.fromKey && line.question.toKey &&
        *line.question.toKey < *line.question.fromKey)
        return Failure("the time range ends before it begins (--from is after --to)");
    if (line.dataSource && line.databaseFile)
        return Failure("--dsn and --database cannot be given together");
    if (line.command == StatsCommand::Import) {
        if (operands.size() != 1) return Failure("import takes one game folder");
        line.gameDir = operands.front();
    } else if (!operands.empty()) {
        return Failure("unexpected argument '" + operands.front() + "'");
    }
    if (line.command == StatsCommand::InitDb && !line.dataSource && !line.databaseFile)
        return Failure("init-db needs --dsn NAME or --database FILE");
    if (line.command == StatsCommand::Enemies && !line.question.winner)
        return Failure("enemies needs --winner NICK");
    if (line.command == StatsCommand::Trend && !line.question.winner)
        return Failure("trend needs --winner NICK");
    return {line, {}};
}

std::string CommandUsage(const std::string& command)
{
    // The command's entry of the general help, which runs from its name to the next
    // command's, and what every command shares: the options and the notes after them.
    const std::string usage = kUsageText;
    const size_t commands = usage.find("\nCommands:\n");
    const size_t options = usage.find("\nOptions:\n");
    const size_t begin = usage.find("\n  " + command + ' ', commands);
    if (command.empty() || begin == std::string::npos || begin > options) return {};
    size_t end = begin + 1;
    while (true) {
        end = usage.find('\n', end) + 1;
        // The entry's lines are its synopsis, continued with more blanks, and its text.
        if (end >= options || usage.compare(end, 3, "   ") != 0) break;
    }
    std::string entry = usage.substr(begin + 3, end - begin - 3);
    return "Usage: fragora-stats " + entry + usage.substr(options);
}
