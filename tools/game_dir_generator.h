// A seeded generator of a sample game directory: kill logs in the game's own format, the
// game's configuration file with logging on, an empty stand-in for its program and demo
// files. Beside the logs it writes what
// an import must yield from them, worked out here independently of the program's parser,
// so that tests and benchmarks can compare database contents with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameDirOptions {
    std::string directory;  // created when missing; existing files of the same names are replaced
    unsigned seed = 1;
    int players = 40;
    int weapons = 20;
    int sessions = 12;
    int recordsPerSession = 200;  // every record of a log, "Selfkill" records included
    int demos = 10;
    std::int64_t now = 0;  // seconds since 1970 that "the last months" count back from; 0: now
    // The settings the expected kills are worked out for.
    std::string defaultNick = "Major";
    bool joinMultiple = true;
    // Where the expected kills and sessions go; empty: expected_kills.tsv and
    // expected_sessions.tsv in the game directory.
    std::string killsTsv;
    std::string sessionsTsv;
};

struct GameDirSummary {
    int logFiles = 0;
    long long records = 0;
    long long expectedKills = 0;
    std::string killsTsv;
    std::string sessionsTsv;
};

// One row the import must store. Dates and times as the database holds them.
struct ExpectedKill {
    std::string file;  // name of the kill log, without directory
    int kdate = 0;
    int ktime = 0;
    std::string winner;
    std::string loser;
    std::string weapon;
    friend bool operator==(const ExpectedKill&, const ExpectedKill&) = default;
};

struct ExpectedSession {
    std::string file;
    int fromDate = 0;
    int fromTime = 0;
    int toDate = 0;
    int toTime = 0;
    int kills = 0;
    friend bool operator==(const ExpectedSession&, const ExpectedSession&) = default;
};

// Throws std::runtime_error when a file cannot be written or an option is out of range.
GameDirSummary GenerateGameDir(const GameDirOptions& options);

// Read back the tables GenerateGameDir wrote. Throw std::runtime_error on a malformed file.
std::vector<ExpectedKill> LoadExpectedKills(const std::string& tsvPath);
std::vector<ExpectedSession> LoadExpectedSessions(const std::string& tsvPath);
