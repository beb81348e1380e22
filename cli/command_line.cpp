/*
 * Reads the command line of the statistics tool and writes its help, both from the same two tables
 * of commands and options. ParseCommandLine first only collects: it finds the command, the
 * operands and the options with their raw values, in whatever order they stand. ApplyOptions then
 * checks the options against the command and stores their values through the function in each
 * table entry, and Incomplete judges the line as a whole. GeneralUsage and CommandUsage walk the
 * tables again, so a new entry appears in the parser and the help together.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "report/latin1_text.h"
#include "report/question_text.h"

namespace {

using Commands = std::vector<StatsCommand>;

// These lists are copied into kOptionEntries while the program's globals are initialised, which
// happens in order of definition within a source file. They must therefore stay above that table,
// or its entries would copy vectors not yet built.
const Commands kStatistics = {StatsCommand::Weapons, StatsCommand::Enemies, StatsCommand::Nicks,
                              StatsCommand::Players, StatsCommand::Clans,   StatsCommand::Trend};
const Commands kPrinting = {StatsCommand::Weapons, StatsCommand::Enemies, StatsCommand::Nicks,
                            StatsCommand::Players, StatsCommand::Clans,   StatsCommand::Trend,
                            StatsCommand::Import};
// A new command has to be added here to accept --dsn and --database. Help and Version are absent
// because the parser returns for them before options are checked against a command.
const Commands kEvery = {StatsCommand::Weapons, StatsCommand::Enemies, StatsCommand::Nicks,
                         StatsCommand::Players, StatsCommand::Clans,   StatsCommand::Trend,
                         StatsCommand::Import,  StatsCommand::InitDb,  StatsCommand::Serve};

// A command, in the order the general help lists them. The synopsis is what the command
// needs besides its options in brackets; the text says what it does, a line each.
struct CommandEntry {
    const char* name;
    StatsCommand command;
    // An option written here is left out of the brackets by Synopsis, which looks for its name
    // followed by a space. A required option must therefore be spelled as in kOptionEntries, with
    // its value after it.
    const char* synopsis;
    // Kept without a capital at the start or a full stop at the end, since CommandUsage adds both.
    // It must not be empty, because the first character is changed in place.
    const char* text;
};

const CommandEntry kCommandEntries[] = {
    {"weapons", StatsCommand::Weapons, "",
     "kills, deaths, suicides and skill of the winner side with every weapon,\n"
     "and the total row last"},
    {"enemies", StatsCommand::Enemies, "--winner NICK",
     "the (up to 100) players who killed NICK most often, each with how often\n"
     "NICK killed them in turn (0 for one never killed), strongest first: the\n"
     "numbers are seen from the enemy"},
    {"nicks", StatsCommand::Nicks, "",
     "every nickname that killed somebody else, or the victims of NICK"},
    {"players", StatsCommand::Players, "",
     "the ranking of all players with at least N kills (default 1): kills,\n"
     "deaths, suicides, skill (the kill share), rating and its uncertainty\n"
     "(a rating that weighs each opponent, on Elo's scale) and the last day seen"},
    {"clans", StatsCommand::Clans, "",
     "the clans by the tags in their members' nicknames ([RK] Wolf, {NoX}Raven,\n"
     "=SK= Hawk, |TAG|Name, TAG|Name): members, kills, deaths, suicides and\n"
     "skill of them all, and the member of the best rating; most kills first"},
    {"trend", StatsCommand::Trend, "--winner NICK",
     "the skill of NICK over time (against one enemy), per play session or,\n"
     "over more than 60 sessions, per day"},
    {"serve", StatsCommand::Serve, "",
     "the statistics as web pages and JSON for a browser, read-only, at\n"
     "http://127.0.0.1:8080/ by default, until stopped (SIGTERM or Ctrl-C)"},
    {"import", StatsCommand::Import, "GAME_DIR",
     "stores the kills of every kill log of the game folder; once the game is\n"
     "done with a log, deletes it or keeps it as a backup (the defaults come\n"
     "from the settings file). --follow goes on importing each time the game\n"
     "writes to its logs, one line per import, until SIGTERM or Ctrl-C"},
    {"init-db", StatsCommand::InitDb, "--dsn NAME | --database FILE",
     "makes the tables of an empty kill database (SQLite or PostgreSQL), or\n"
     "a new database file; a database that has them is left unchanged"},
};

// Stores an option's value; an error text when the value is not fit.
using ApplyOption = std::string (*)(CommandLine& line, const std::string& value);

// An option: the commands that take it, its line in their help and what it sets. Options
// that set the same choice (--backup and --no-backup) name it, and a line may give only one
// of them, once. A value may be empty only where an empty one means something.
struct OptionEntry {
    // Includes the two dashes, as it is compared with the text before any '='.
    const char* name;
    const char* value = nullptr;  // the value's name in the help; none for a switch
    const char* help;
    Commands commands;
    ApplyOption apply;
    // Serves as the key in ApplyOptions in place of the option's name. Names begin with dashes and
    // the choices do not, so the two kinds of key cannot collide.
    const char* choice = nullptr;
    bool emptyValueTaken = false;
    // Synopsis leaves such an option out of the usage line, but CommandUsage still lists it among
    // the command's options.
    bool shared = false;  // listed once under the general help's options
};

// The nicknames of a question and of an import, as the database holds them (Latin-1).
template <auto nick>
std::string SetNick(CommandLine& line, const std::string& value)
{
    line.*nick = Utf8ToLatin1(value);
    return {};
}

// The member is a template argument, so each instance is a plain function that fits ApplyOption,
// and one body serves the winner, the loser and the victims' killer.
template <std::optional<CString> StatisticsQuestion::*nick>
std::string SetQuestionNick(CommandLine& line, const std::string& value)
{
    line.question.*nick = Utf8ToLatin1(value);
    return {};
}

// A switch: what it sets and to what.
template <auto choice, bool value>
std::string SetSwitch(CommandLine& line, const std::string&)
{
    line.*choice = value;
    return {};
}

template <bool to>
std::string SetMoment(CommandLine& line, const std::string& value)
{
    // The flag tells the two ends of the range apart, since a day without a time means its first
    // minute for --from and its last for --to.
    auto key = MomentKeyFromText(value, to);
    if (!key)
        return std::string("option ") + (to ? "--to" : "--from") + ": '" + value +
               "' is no time (" + kMomentForms + ")";
    (to ? line.question.toKey : line.question.fromKey) = key;
    return {};
}

std::string SetMinKills(CommandLine& line, const std::string& value)
{
    const std::optional<long long> count = CountFromText(value);
    if (!count) return "option --min-kills: '" + value + "' is no number of kills";
    line.question.minKills = *count;
    return {};
}

std::string SetSort(CommandLine& line, const std::string& value)
{
    const std::optional<PlayerOrder> order = PlayerOrderFromName(value);
    if (!order)
        return "unknown sort column '" + value +
               "' (rating, skill, kills, deaths, suicides, last-seen or nick)";
    line.question.order = *order;
    return {};
}

std::string SetDataSource(CommandLine& line, const std::string& value)
{
    line.dataSource = value;
    return {};
}

// The test looks at the first character alone and covers the attached form too, so
// "--database=-x.db" is refused, while a file of that name can be given as "./-x.db".
std::string SetDatabaseFile(CommandLine& line, const std::string& value)
{
    // An option is never taken for a file name: "--database --help" made a database so
    // named.
    if (value.rfind('-', 0) == 0) return "option --database needs a file name, not '" + value + "'";
    line.databaseFile = value;
    return {};
}

std::string SetFormat(CommandLine& line, const std::string& value)
{
    static const std::map<std::string, OutputFormat> formats = {
        {"table", OutputFormat::Table}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};
    const auto format = formats.find(value);
    if (format == formats.end()) return "unknown format '" + value + "' (table, csv or json)";
    line.format = format->second;
    return {};
}

std::string SetListen(CommandLine& line, const std::string& value)
{
    // HOST:PORT, the host perhaps an IPv6 address in brackets.
    const size_t colon = value.rfind(':');
    // The last colon is the divider, because an IPv6 host has colons of its own: "[::1]:8080"
    // splits into "[::1]" and 8080, and the brackets are then taken off to leave "::1". Without a
    // colon the port stays unset and the value is refused below.
    const std::optional<long long> port =
        colon == std::string::npos ? std::nullopt : CountFromText(value.substr(colon + 1));
    std::string host = colon == std::string::npos ? std::string() : value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // The port is compared as a long long before it is narrowed to int, so 70000 is refused
    // instead of being cut to another number.
    if (!port || *port > 65535 || host.empty())
        return "option --listen: '" + value + "' is no HOST:PORT";
    line.listenHost = host;
    line.listenPort = static_cast<int>(*port);
    return {};
}

// The name is used for the error text alone; the limit to set is passed by reference, so both
// connection options share this one check.
std::string SetConnectionLimit(std::optional<size_t>& limit, const char* name,
                               const std::string& value)
{
    const std::optional<long long> count = CountFromText(value);
    // The range is tested before the cast to size_t, where a negative count would turn into a huge
    // limit. Zero is refused too.
    if (!count || *count < 1 || *count > 100000)
        return std::string("option ") + name + ": '" + value + "' is no number from 1 to 100000";
    limit = static_cast<size_t>(*count);
    return {};
}

std::string SetMaxConnections(CommandLine& line, const std::string& value)
{
    return SetConnectionLimit(line.maxConnections, "--max-connections", value);
}

std::string SetMaxConnectionsPerAddress(CommandLine& line, const std::string& value)
{
    return SetConnectionLimit(line.maxConnectionsPerAddress, "--max-connections-per-address",
                              value);
}

// In the order each help lists them.
const OptionEntry kOptionEntries[] = {
    {.name = "--winner",
     .value = "NICK",
     .help = "the player whose numbers are shown",
     .commands = {StatsCommand::Weapons, StatsCommand::Enemies, StatsCommand::Trend},
     .apply = SetQuestionNick<&StatisticsQuestion::winner>},
    {.name = "--loser",
     .value = "NICK",
     .help = "the other side: only the fights with this player",
     .commands = {StatsCommand::Weapons, StatsCommand::Trend},
     .apply = SetQuestionNick<&StatisticsQuestion::loser>},
    {.name = "--victims-of",
     .value = "NICK",
     .help = "only the players NICK killed",
     .commands = {StatsCommand::Nicks},
     .apply = SetQuestionNick<&StatisticsQuestion::victimsOf>},
    {.name = "--min-kills",
     .value = "N",
     .help = "only players with at least N kills (default 1)",
     .commands = {StatsCommand::Players},
     .apply = SetMinKills},
    {.name = "--sort",
     .value = "COLUMN",
     .help = "the order: rating (default: the rating less twice its\nuncertainty), skill, kills, "
             "deaths, suicides, last-seen or nick",
     .commands = {StatsCommand::Players},
     .apply = SetSort},
    {.name = "--from",
     .value = "TIME",
     .help = "the range's first moment",
     .commands = kStatistics,
     .apply = SetMoment<false>},
    {.name = "--to",
     .value = "TIME",
     .help = "the range's last moment",
     .commands = kStatistics,
     .apply = SetMoment<true>},
    {.name = "--listen",
     .value = "HOST:PORT",
     .help = "the address to serve on (default 127.0.0.1:8080)",
     .commands = {StatsCommand::Serve},
     .apply = SetListen},
    {.name = "--max-connections",
     .value = "N",
     .help = "at most N connections at once (default 1024); beyond,\na request is answered 503",
     .commands = {StatsCommand::Serve},
     .apply = SetMaxConnections},
    {.name = "--max-connections-per-address",
     .value = "N",
     .help = "at most N connections from one client address\n(default 128); beyond, 503",
     .commands = {StatsCommand::Serve},
     .apply = SetMaxConnectionsPerAddress},
    {.name = "--backup",
     .help = "keeps a log the game is done with as a backup",
     .commands = {StatsCommand::Import},
     .apply = SetSwitch<&CommandLine::backup, true>,
     .choice = "backup"},
    {.name = "--no-backup",
     .help = "deletes a log the game is done with",
     .commands = {StatsCommand::Import},
     .apply = SetSwitch<&CommandLine::backup, false>,
     .choice = "backup"},
    {.name = "--join-multiple",
     .help = "counts a nickname that begins with the default\nnickname as the default nickname",
     .commands = {StatsCommand::Import},
     .apply = SetSwitch<&CommandLine::joinMultiple, true>,
     .choice = "join"},
    {.name = "--no-join-multiple",
     .help = "counts every nickname as it is",
     .commands = {StatsCommand::Import},
     .apply = SetSwitch<&CommandLine::joinMultiple, false>,
     .choice = "join"},
    {.name = "--default-nick",
     .value = "NICK",
     .help = "the default nickname (empty: none)",
     .commands = {StatsCommand::Import},
     .apply = SetNick<&CommandLine::defaultNick>,
     .emptyValueTaken = true},
    {.name = "--follow",
     .help = "goes on importing each time the game writes to its\nlogs, until SIGTERM or Ctrl-C",
     .commands = {StatsCommand::Import},
     .apply = SetSwitch<&CommandLine::follow, true>},
    {.name = "--dsn",
     .value = "NAME",
     .help = "the ODBC data source (default: Fragora, with the program\nfolder's database and "
             "DB_USER/DB_PASSWORD of Fragora.INI)",
     .commands = kEvery,
     .apply = SetDataSource,
     .choice = "database",
     .shared = true},
    {.name = "--database",
     .value = "FILE",
     .help = "an SQLite database file instead of a data source",
     .commands = kEvery,
     .apply = SetDatabaseFile,
     .choice = "database",
     .shared = true},
    {.name = "--format",
     .value = "FORMAT",
     .help = "table (default), csv or json",
     .commands = kPrinting,
     .apply = SetFormat,
     .shared = true},
};

const CommandEntry* FindCommand(const std::string& name)
{
    for (const CommandEntry& entry : kCommandEntries) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

// The pointer leads into the static table, so it stays valid for the whole run and the same option
// always gives the same address. ApplyOptions relies on this to tell a repeated option from a
// rival one.
const OptionEntry* FindOption(const std::string& name)
{
    for (const OptionEntry& entry : kOptionEntries) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

bool Takes(const OptionEntry& option, StatsCommand command)
{
    return std::find(option.commands.begin(), option.commands.end(), command) !=
           option.commands.end();
}

// The names must be ones that kOptionEntries holds, since the result of FindOption is dereferenced
// directly.
bool TakesAny(StatsCommand command, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [command](const char* name) { return Takes(*FindOption(name), command); });
}

// An empty first member marks the failure. The command's name is passed along when it is known,
// and stays empty for a line without a valid command.
ParsedCommandLine Failure(const std::string& error, const std::string& command = {})
{
    return {std::nullopt, error, command};
}

// Every option of the line, checked against its command and against the others.
std::string ApplyOptions(CommandLine& line,
                         const std::vector<std::pair<const OptionEntry*, std::string>>& options)
{
    std::map<std::string, const OptionEntry*> given;  // by the name or the choice it sets
    for (const auto& [option, value] : options) {
        if (!Takes(*option, line.command))
            return std::string("option ") + option->name + " does not go with this command";
        // emplace leaves an existing key alone and returns the earlier entry. For "--backup
        // --no-backup" both keys are "backup", so the second insertion fails with --backup as the
        // earlier option and the two are named as a clash. For "--dsn A --dsn B" the earlier
        // option is the same entry, which means it was given twice.
        const auto [earlier, first] =
            given.emplace(option->choice ? option->choice : option->name, option);
        if (!first && earlier->second == option)
            return std::string("option ") + option->name + " is given twice";
        if (!first)
            return std::string(earlier->second->name) + " and " + option->name +
                   " cannot be given together";
        // A switch has no value name and so passes with its empty text. "--default-nick=" passes
        // through its own flag, while "--winner=" is refused.
        if (option->value && value.empty() && !option->emptyValueTaken)
            return std::string("option ") + option->name + " needs a " + option->value +
                   ", not an empty text";
        // Values are stored in the order of the line. Those stored before an error do no harm,
        // because the parser then returns a failure without the line.
        const std::string error = option->apply(line, value);
        if (!error.empty()) return error;
    }
    return {};
}

// The checks that look at the whole line.
std::string Incomplete(const CommandLine& line, const std::vector<std::string>& operands)
{
    // The ends are compared only when both were given, and equal ones pass, as the range includes
    // both of them.
    if (line.question.fromKey && line.question.toKey &&
        *line.question.toKey < *line.question.fromKey)
        return "the time range ends before it begins (--from is after --to)";
    // The parser takes the game folder from the front of the operands after this check, so exactly
    // one must be assured here.
    if (line.command == StatsCommand::Import && operands.size() != 1)
        return "import takes one game folder";
    if (line.command != StatsCommand::Import && !operands.empty())
        return "unexpected argument '" + operands.front() + "'";
    // Only the lack of both needs a test: giving both was already refused in ApplyOptions, as they
    // set the same choice.
    if (line.command == StatsCommand::InitDb && !line.dataSource && !line.databaseFile)
        return "init-db needs --dsn NAME or --database FILE";
    if (line.command == StatsCommand::Enemies && !line.question.winner)
        return "enemies needs --winner NICK";
    if (line.command == StatsCommand::Trend && !line.question.winner)
        return "trend needs --winner NICK";
    return {};
}

// The lines of a text, the first after `first`, every other after `indent`.
std::string Indented(const std::string& text, const std::string& indent, const std::string& first)
{
    std::string out;
    size_t begin = 0;
    // The bound includes the text's size, so an empty text still gives one line holding `first`.
    // With "a\nb" the lines begin at 0 and 2, and the next begin of 4 ends the loop. A text that
    // ends in a newline would add a line of bare indent.
    while (begin <= text.size()) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        out += (begin == 0 ? first : indent) + text.substr(begin, end - begin) + "\n";
        begin = end + 1;
    }
    return out;
}

std::string OptionHelp(const OptionEntry& option)
{
    std::string left = std::string("  ") + option.name;
    if (option.value) left += std::string(" ") + option.value;
    // The text starts in the column, or on the next line after a long option.
    const std::string column(22, ' ');
    // At least two spaces must part the option from its text. "  --listen HOST:PORT" is 20
    // characters, which just fits with two spaces of padding; "  --max-connections N" is 21, so
    // its text goes to the next line. That break becomes part of the first line's prefix, which
    // Indented copies as it is.
    left += left.size() + 2 <= column.size() ? std::string(column.size() - left.size(), ' ')
                                             : "\n" + column;
    return Indented(option.help, column, left);
}

// A command's synopsis: its name, what it needs and its own options in brackets, a
// choice's options joined by a bar.
std::string Synopsis(const CommandEntry& command)
{
    std::string synopsis = command.name;
    if (*command.synopsis) synopsis += std::string(" ") + command.synopsis;
    // Holds the choices already written, so that a group appears once, at the place of its first
    // option in the table.
    std::set<std::string> choices;
    for (const OptionEntry& option : kOptionEntries) {
        if (option.shared || !Takes(option, command.command)) continue;
        // Skips what the command's entry already names as required, such as --winner for enemies.
        // The space after the name keeps a shorter option from being found inside a longer one, as
        // --max-connections would be in --max-connections-per-address.
        if (synopsis.find(std::string(option.name) + " ") != std::string::npos) continue;
        if (option.choice && !choices.insert(option.choice).second) continue;
        std::string item;
        for (const OptionEntry& other : kOptionEntries) {
            // An option without a choice stands alone in its brackets. Otherwise the whole table
            // is searched for its partners, comparing the choices as text because comparing the
            // bare pointers would compare addresses. The import command thus gets
            // "[--backup|--no-backup]" from two entries.
            const bool member = &other == &option || (option.choice && other.choice &&
                                                      std::string(option.choice) == other.choice);
            if (!member || !Takes(other, command.command)) continue;
            item += (item.empty() ? "" : "|") + std::string(other.name) +
                    (other.value ? std::string(" ") + other.value : "");
        }
        synopsis += " [" + item + "]";
    }
    return synopsis;
}

// The synopsis wrapped before 80 columns, continued under the command's name.
std::string WrappedSynopsis(const CommandEntry& command, const std::string& lead)
{
    const std::string synopsis = Synopsis(command);
    // The width covers the lead, the name and one space. For weapons under "Usage: fragora-stats "
    // that is 21 + 7 + 1 = 29 columns.
    const std::string continued(lead.size() + std::string(command.name).size() + 1, ' ');
    std::string out = lead;
    size_t lineStart = 0;
    size_t at = 0;
    while (at < synopsis.size()) {
        // Words are broken only before an option in brackets.
        size_t next = synopsis.find(" [", at + 1);
        // The search began one past `at` to avoid finding the bracket that the current word starts
        // with. With no further bracket, the rest of the synopsis is the last word.
        if (next == std::string::npos) next = synopsis.size();
        const std::string word = synopsis.substr(at, next - at);
        // A word carries its leading space. In the usage of weapons the line is 73 characters long
        // before " [--to TIME]", which has 12; 85 is over 78, so it moves down. The first word,
        // the name with what it needs, stays on the lead's line however long it is.
        if (at > 0 && out.size() - lineStart + word.size() > 78) {
            out += "\n" + continued;
            // Points just behind the newline, so the indent counts towards the new line's length.
            // The word's own space is dropped next, as the indent already stands in for it.
            lineStart = out.size() - continued.size();
            out += word.substr(1);
        } else {
            out += word;
        }
        at = next;
    }
    return out + "\n";
}

const char* const kTimeNote =
    "TIME is \"YYYY-MM-DD HH:MM\", \"YYYY-MM-DDTHH:MM\" or \"YYYY-MM-DD\", with \":SS\" after\n"
    "the minutes if wanted; both ends of the range are included, a day alone from its\n"
    "first minute (--from) or to its last (--to). A range that ends before it begins\n"
    "is an error.\n";
const char* const kNickNote =
    "A nickname is matched as in the window: an equal one ignoring the letter case of\n"
    "A-Z, else the first (alphabetically) that begins with it, which is said on\n"
    "standard error. A nickname that names no player is an error.\n";

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    const CommandEntry* command = nullptr;
    std::vector<std::string> operands;
    // Kept with raw values until the loop is over, because the command that decides whether an
    // option fits may come after it, as in "--winner NICK weapons".
    std::vector<std::pair<const OptionEntry*, std::string>> options;
    bool onlyOperands = false;
    bool helpAsked = false;
    // A help request wins over a faulty rest of the line, so the first fault is kept
    // until the whole line has been read.
    std::string firstError;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only words in option position get here. One consumed as a value is not looked at, so
        // "--winner --help" asks for a player named "--help".
        if (!onlyOperands && (arg == "-h" || arg == "--help")) {
            helpAsked = true;
            continue;
        }
        // Only two dashes make an option. A word such as "-x" is treated as an operand and is
        // later refused as an unknown command or an unexpected argument, unless import takes it as
        // its folder.
        if (onlyOperands || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            // The first word that names a command is the command, even after "--"; a later one is
            // an operand. "import weapons" therefore imports from a folder called weapons.
            if (!command && FindCommand(arg)) {
                command = FindCommand(arg);
            } else {
                operands.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        // Returns at once, so it wins over faults and a help request before it, and what follows
        // is not read.
        if (arg == "--version") {
            line.command = StatsCommand::Version;
            return {line, {}, {}};
        }
        // The first '=' divides name and value, so a value may contain more of them: "--dsn=A=B"
        // sets "A=B".
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionEntry* option = FindOption(name);
        std::string value;
        if (!option) {
            if (firstError.empty()) firstError = "unknown option " + name;
            // If the unknown option had a value as its own word, that word is read as an operand.
            // This does not change the message, as the first error is reported before operands are
            // looked at.
            continue;
        }
        if (equals != std::string::npos) {
            if (!option->value && firstError.empty())
                firstError = "option " + name + " takes no value";
            value = arg.substr(equals + 1);
        } else if (option->value) {
            if (i + 1 >= argc) {
                if (firstError.empty()) firstError = "option " + name + " needs a value";
                continue;
            }
            // Moves the index on, so the loop does not read the value again as an argument of its
            // own.
            value = argv[++i];
        }
        options.emplace_back(option, value);
    }
    const std::string commandName = command ? command->name : "";
    if (helpAsked) {
        line.command = StatsCommand::Help;
        line.helpCommand = commandName;
        return {line, {}, {}};
    }
    // Comes before the test for a missing command, so a mistyped option is reported even when no
    // command was given.
    if (!firstError.empty()) return Failure(firstError, commandName);
    if (!command) {
        if (!operands.empty()) return Failure("unknown command '" + operands.front() + "'");
        return Failure("no command given");
    }
    line.command = command->command;
    std::string error = ApplyOptions(line, options);
    // Runs only after every option was accepted, since it judges the stored values, and a missing
    // one could otherwise be blamed on an option that was really refused.
    if (error.empty()) error = Incomplete(line, operands);
    if (!error.empty()) return Failure(error, commandName);
    if (line.command == StatsCommand::Import) line.gameDir = operands.front();
    return {line, {}, {}};
}

std::string GeneralUsage()
{
    std::string usage =
        "Usage: fragora-stats COMMAND [OPTIONS]\n"
        "\n"
        "Kill statistics of the Fragora database, and the import of kill logs.\n"
        "\n"
        "Commands:\n";
    for (const CommandEntry& command : kCommandEntries)
        usage += WrappedSynopsis(command, "  ") + Indented(command.text, "      ", "      ");
    usage += "\nOptions:\n";
    for (const OptionEntry& option : kOptionEntries) {
        // The commands' own options already appear in their synopses, so the general help
        // describes the shared ones alone.
        if (option.shared) usage += OptionHelp(option);
    }
    usage +=
        "  -h, --help          this help; after a command, that command's help\n"
        "  --version\n\n";
    return usage + kTimeNote + kNickNote;
}

std::string CommandUsage(const std::string& name)
{
    const CommandEntry* command = FindCommand(name);
    // An empty name also ends here, which is what a help request without a command stores in
    // helpCommand.
    if (!command) return {};
    // The general help's entry as sentences.
    std::string text = command->text;
    // toupper is defined for unsigned char values and EOF, so a plain char that may be negative is
    // converted first.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text += ".\n";
    std::string usage =
        WrappedSynopsis(*command, "Usage: fragora-stats ") + "\n" + text + "\nOptions:\n";
    for (const OptionEntry& option : kOptionEntries) {
        if (Takes(option, command->command)) usage += OptionHelp(option);
    }
    usage += "  -h, --help          this help\n";
    std::string notes;
    // A note is added only where an option it explains is taken. The init-db and serve commands
    // get neither, and --default-nick does not bring the nickname note to import.
    if (TakesAny(command->command, {"--from"})) notes += kTimeNote;
    if (TakesAny(command->command, {"--winner", "--loser", "--victims-of"})) notes += kNickNote;
    return notes.empty() ? usage : usage + "\n" + notes;
}
