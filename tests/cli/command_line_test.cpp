// fragora-stats' command line without a process: what a line is taken for, every way a
// line is refused, and each command's help against the options the command takes.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

// Passes argument lists to ParseCommandLine and checks which of its two outcomes results: a filled
// commandLine, or an error text with the command whose help applies. Parse supplies the program
// name as argv[0], and its pointers refer to its own copy of the arguments, so they are valid
// until it returns. One test goes through refused lines, one through accepted lines and their
// converted values. The last reads the help texts themselves and tries the options found there on
// every command, so help and parser cannot drift apart unnoticed.
ParsedCommandLine Parse(std::vector<std::string> arguments)
{
    // Inserted before the pointers are collected, because growing the vector afterwards would move
    // the strings and leave the pointers dangling.
    arguments.insert(arguments.begin(), "fragora-stats");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The quotes keep an empty argument visible in a failure trace: weapons, --winner and an empty
// text become " 'weapons' '--winner' ''".
std::string Joined(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) line += " '" + argument + "'";
    return line;
}

TEST(StatsCommandLine, RefusesEveryFaultyLineNamingTheCommandWhoseHelpToRead)
{
    // Each error is a part of the full message, so similar cases can share a short text such as
    // "is no time". Among the times, 2024-02-30 is no calendar day, and 24:00 and second 60 are
    // out of range. An end of 10:00 means 10:00:00, one second before the start at 10:00:01, which
    // makes that range end before it begins.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
        std::string command;  // whose help the error points at; empty: the general help
    } cases[] = {
        {{}, "no command given", ""},
        {{"bogus"}, "unknown command 'bogus'", ""},
        {{"--bogus"}, "unknown option --bogus", ""},
        {{"weapons", "--bogus"}, "unknown option --bogus", "weapons"},
        {{"weapons", "--winner"}, "option --winner needs a value", "weapons"},
        {{"import", "/tmp", "--follow=yes"}, "option --follow takes no value", "import"},
        {{"weapons", "--winner", ""}, "option --winner needs a NICK, not an empty text", "weapons"},
        {{"weapons", "--winner="}, "option --winner needs a NICK, not an empty text", "weapons"},
        {{"trend", "--winner", "a", "--loser", ""}, "option --loser needs a NICK", "trend"},
        {{"nicks", "--victims-of", ""}, "option --victims-of needs a NICK", "nicks"},
        {{"nicks", "--dsn", ""}, "option --dsn needs a NAME", "nicks"},
        {{"weapons", "--winner", "a", "--winner", "b"},
         "option --winner is given twice",
         "weapons"},
        {{"players", "--sort", "kills", "--sort=kills"}, "option --sort is given twice", "players"},
        {{"import", "/tmp", "--backup", "--no-backup"},
         "--backup and --no-backup cannot be given together",
         "import"},
        {{"import", "/tmp", "--no-join-multiple", "--join-multiple"},
         "--no-join-multiple and --join-multiple cannot be given together",
         "import"},
        {{"nicks", "--dsn", "Fragora", "--database", "x.db"},
         "--dsn and --database cannot be given together",
         "nicks"},
        {{"nicks", "--format", "xml"}, "unknown format 'xml'", "nicks"},
        {{"nicks", "--winner", "a"}, "option --winner does not go with this command", "nicks"},
        {{"serve", "--format", "csv"}, "option --format does not go with this command", "serve"},
        {{"init-db", "--database", "x.db", "--format", "json"},
         "option --format does not go with this command",
         "init-db"},
        {{"trend", "--winner", "a", "--min-kills", "1"}, "does not go with this command", "trend"},
        {{"weapons", "--from", "2024-02-30"}, "option --from: '2024-02-30' is no time", "weapons"},
        {{"weapons", "--to", "2024-02-01 24:00"}, "is no time", "weapons"},
        {{"weapons", "--to", "2024-02-01 23:59:60"}, "is no time", "weapons"},
        {{"weapons", "--to", "2024-02-01X23:59"}, "is no time", "weapons"},
        {{"weapons", "--to", "2024-02-01 23:5"}, "is no time", "weapons"},
        {{"nicks", "--from", "2024-03-02", "--to", "2024-03-01"}, "ends before it begins", "nicks"},
        {{"nicks", "--from", "2024-03-01T10:00:01", "--to", "2024-03-01 10:00"},
         "ends before it begins",
         "nicks"},
        {{"players", "--min-kills", "-1"}, "'-1' is no number of kills", "players"},
        {{"players", "--sort", "name"}, "unknown sort column 'name'", "players"},
        {{"serve", "--listen", "8080"}, "option --listen: '8080' is no HOST:PORT", "serve"},
        {{"enemies"}, "enemies needs --winner NICK", "enemies"},
        {{"trend"}, "trend needs --winner NICK", "trend"},
        {{"import"}, "import takes one game folder", "import"},
        {{"import", "a", "b"}, "import takes one game folder", "import"},
        {{"nicks", "extra"}, "unexpected argument 'extra'", "nicks"},
        {{"init-db"}, "init-db needs --dsn NAME or --database FILE", "init-db"},
        {{"init-db", "--database", "--help"},
         "--database needs a file name, not '--help'",
         "init-db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const ParsedCommandLine parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.commandLine.has_value());
        // An accepted line leaves nothing to find the text in, and the actual message is printed
        // when the expected part is missing.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.command, c.command);
    }
}

TEST(StatsCommandLine, TakesTheOptionsOfEachCommandInAnyOrder)
{
    // Covers an option ahead of the command, both ways of giving a value ("--format=csv" and
    // "--from" followed by its value), and a time with either T or a space in the middle.
    const CommandLine weapons =
        *Parse({"--format=csv", "weapons", "--from", "2026-12-18T20:00", "--to",
                "2026-12-18 21:30:15", "--winner", "J\u00e4ger", "--database", "k.db"})
             .commandLine;
    EXPECT_EQ(weapons.command, StatsCommand::Weapons);
    EXPECT_EQ(weapons.format, OutputFormat::Csv);
    // A key is the time's digits run together, year to second; seconds that are not given become
    // 00, so 2026-12-18T20:00 turns into 20261218200000.
    EXPECT_EQ(weapons.question.fromKey, CString("20261218200000"));
    EXPECT_EQ(weapons.question.toKey, CString("20261218213015"));
    // The a-umlaut arrives as two UTF-8 bytes and is stored as the single byte E4. The hex escape
    // ends before the g, which is no hex digit.
    EXPECT_EQ(weapons.question.winner, CString("J\xE4ger"));  // as the database holds it
    EXPECT_EQ(weapons.databaseFile, "k.db");

    // A day alone is its first minute as a start and its last as an end.
    const CommandLine day =
        *Parse({"nicks", "--from", "2024-02-29", "--to", "2024-02-29"}).commandLine;
    EXPECT_EQ(day.question.fromKey, CString("20240229000000"));
    // Seconds stay at 00 in the end key as well: 23:59:00, not 23:59:59. The date also shows that
    // a leap day is accepted.
    EXPECT_EQ(day.question.toKey, CString("20240229235900"));

    // The game folder may stand between options, and --default-nick accepts the empty text that
    // --winner and --loser refuse.
    const CommandLine import =
        *Parse({"import", "--no-backup", "/srv/soldat", "--default-nick", "", "--follow"})
             .commandLine;
    EXPECT_EQ(import.gameDir, "/srv/soldat");
    EXPECT_EQ(import.backup, false);
    EXPECT_EQ(import.defaultNick, CString());  // an empty default nickname: none
    EXPECT_TRUE(import.follow);

    const CommandLine serve = *Parse({"serve", "--listen", "[::1]:0"}).commandLine;
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // dropped from the host. Port 0 is a valid value here.
    EXPECT_EQ(serve.listenHost, "::1");
    EXPECT_EQ(serve.listenPort, 0);

    // Help wins over a faulty rest of the line.
    const CommandLine help = *Parse({"-h", "enemies", "--bogus", "--winner", ""}).commandLine;
    EXPECT_EQ(help.command, StatsCommand::Help);
    // The command named after -h is still picked up as the help topic, although the unknown option
    // and the empty nickname behind it would each be refused on their own.
    EXPECT_EQ(help.helpCommand, "enemies");
}

// The options a help lists: "  --name" at the start of a line.
std::vector<std::string> ListedOptions(const std::string& help)
{
    std::vector<std::string> options;
    // Exactly two spaces must precede the dashes, so an option mentioned in running text or on a
    // deeper-indented line is not counted. From "  --from TIME" the group keeps "--from".
    const std::regex option("^  (--[a-z-]+)");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // A plain --help turns the line into a request for help, so it could not be tested as an
        // option that a command takes or refuses.
        if (std::regex_search(line, match, option) && match[1] != "--help" &&
            match[1] != "--version")
            options.push_back(match[1]);
    }
    return options;
}

// Each command's help lists exactly the options the command takes: every option of any
// help is tried with every command, and taken only where that command's help lists it.
TEST(StatsCommandLine, EachCommandsHelpListsTheOptionsItTakesAndNoOther)
{
    const std::string general = GeneralUsage();
    std::vector<std::string> commands;
    // Cuts out the text from the Commands heading up to the Options heading; the second argument
    // is a length, hence the difference of the two positions.
    std::istringstream section(
        general.substr(general.find("\nCommands:\n"),
                       general.find("\nOptions:\n") - general.find("\nCommands:\n")));
    for (std::string line; std::getline(section, line);) {
        // A command's line has exactly two leading spaces, while deeper-indented lines continue a
        // description. The size check comes first so that line[2] exists. The name runs from
        // column 2 to the next space: in "  weapons  ..." that space is at 9, which gives 7
        // characters.
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    // Guards against a changed help layout: if no command were recognised, the loops below would
    // have nothing to check and would pass. A new command means raising this number.
    ASSERT_EQ(commands.size(), 9u) << general;
    // Collects the options of all commands once each, so that every command is also tried with
    // options that belong to others.
    std::vector<std::string> every;
    for (const std::string& command : commands) {
        for (const std::string& option : ListedOptions(CommandUsage(command)))
            if (std::find(every.begin(), every.end(), option) == every.end())
                every.push_back(option);
    }
    // A lower bound for the same reason as the command count, so new options do not break it.
    ASSERT_GE(every.size(), 17u);
    for (const std::string& command : commands) {
        const std::string help = CommandUsage(command);
        // Position 0 makes this a prefix check, and the space after the name keeps a longer
        // command name from matching.
        EXPECT_EQ(help.find("Usage: fragora-stats " + command + " "), 0u) << help;
        const std::vector<std::string> listed = ListedOptions(help);
        for (const std::string& option : every) {
            SCOPED_TRACE(command + " " + option);
            // The option is tried alone first, which suits switches; if the parser asks for a
            // value, the line is repeated with "x".
            ParsedCommandLine parsed = Parse({command, option});
            if (parsed.error.find("needs a value") != std::string::npos)
                parsed = Parse({command, option, "x"});
            // Other errors count as taken: "x" may be no valid time, and import still lacks its
            // game folder, but neither says that the option is foreign to the command.
            const bool refused =
                parsed.error.find("does not go with this command") != std::string::npos;
            const bool shown = std::find(listed.begin(), listed.end(), option) != listed.end();
            // The two must differ. Both true means the help lists an option the command refuses;
            // both false means the command takes one its help leaves out.
            EXPECT_NE(refused, shown) << parsed.error << "\n" << help;
        }
        // The notes on times and nicknames only where the command takes them.
        const auto has = [&](const char* option) {
            return std::find(listed.begin(), listed.end(), option) != listed.end();
        };
        // Compares two truth values, so the note is required where --from is listed and forbidden
        // where it is not.
        EXPECT_EQ(help.find("TIME is") != std::string::npos, has("--from")) << help;
        EXPECT_EQ(help.find("A nickname is matched") != std::string::npos,
                  has("--winner") || has("--victims-of"))
            << help;
    }
    // An unknown command yields an empty text, not the general help.
    EXPECT_EQ(CommandUsage("bogus"), "");
}

}  // namespace
