// The command line of fragora-stats: a subcommand, its options and the options that
// choose the database and the output format, in any order.
#pragma once

#include <optional>
#include <string>

#include "platform/text_string.h"
#include "report/result_table.h"
#include "report/statistics_answers.h"

enum class StatsCommand {
    Weapons,
    Enemies,
    Nicks,
    Players,
    Clans,
    Trend,
    Import,
    InitDb,
    Serve,
    Help,
    Version
};

struct CommandLine {
    StatsCommand command = StatsCommand::Help;
    std::string helpCommand;  // Help: the command whose help was asked for, or empty
    OutputFormat format = OutputFormat::Table;
    std::optional<std::string> dataSource;  // --dsn
    std::optional<std::string> databaseFile;
    // The statistics commands' nicknames, range and ranking options.
    StatisticsQuestion question;
    // serve
    std::string listenHost = "127.0.0.1";
    int listenPort = 8080;
    std::optional<size_t> maxConnections;  // the server's defaults when not given
    std::optional<size_t> maxConnectionsPerAddress;
    // import
    std::string gameDir;
    std::optional<bool> backup;
    std::optional<bool> joinMultiple;
    std::optional<CString> defaultNick;
    bool follow = false;
};

struct ParsedCommandLine {
    std::optional<CommandLine> commandLine;
    std::string error;  // set when commandLine is not
    // The command the faulty line named, if any: its help is the one to point at.
    std::string command;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// The general help: every command with its own options, then the options they share.
std::string GeneralUsage();

// The help of one command: its synopsis and text, and the options it takes, each with
// what it does; empty for an unknown command.
std::string CommandUsage(const std::string& command);
