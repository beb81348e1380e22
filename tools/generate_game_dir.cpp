// Writes a sample game directory: generate_game_dir DIR [--seed N] [--players N] [--weapons N]
// [--sessions N] [--records N] [--demos N] [--end YYYY-MM-DD | --now SECONDS]
// [--default-nick TEXT] [--join 0|1] [--kills-tsv PATH] [--sessions-tsv PATH]
// With --end the sample ends on that day, so the same options give the same kills on
// any day; without it, it ends now.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <string>

#include "tools/game_dir_generator.h"
#include "tools/tool_usage.h"

namespace {

// The last second of a local day "YYYY-MM-DD"; throws on anything else.
std::int64_t EndOfDay(const std::string& text)
{
    std::tm day{};
    char rest = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &day.tm_year, &day.tm_mon,
                                         &day.tm_mday, &rest) != 3)
        throw std::invalid_argument("--end takes a day YYYY-MM-DD, not '" + text + "'");
    const int month = day.tm_mon;
    day.tm_year -= 1900;
    day.tm_mon -= 1;
    day.tm_hour = 23;
    day.tm_min = 59;
    day.tm_sec = 59;
    day.tm_isdst = -1;
    const std::time_t end = std::mktime(&day);
    // mktime carries an impossible day over into the next month.
    if (end == -1 || day.tm_mon != month - 1)
        throw std::invalid_argument("--end: no such day '" + text + "'");
    return end;
}

bool ApplyOption(GameDirOptions& options, const std::string& name, const char* value)
{
    struct Number {
        const char* name;
        int GameDirOptions::*field;
    };
    static const Number kNumbers[] = {
        {"--players", &GameDirOptions::players},
        {"--weapons", &GameDirOptions::weapons},
        {"--sessions", &GameDirOptions::sessions},
        {"--records", &GameDirOptions::recordsPerSession},
        {"--demos", &GameDirOptions::demos},
    };
    for (const Number& number : kNumbers) {
        if (name == number.name) {
            options.*number.field = std::stoi(value);
            return true;
        }
    }
    if (name == "--seed")
        options.seed = static_cast<unsigned>(std::stoul(value));
    else if (name == "--now")
        options.now = std::stoll(value);
    else if (name == "--end")
        options.now = EndOfDay(value);
    else if (name == "--default-nick")
        options.defaultNick = value;
    else if (name == "--join")
        options.joinMultiple = std::stoi(value) != 0;
    else if (name == "--kills-tsv")
        options.killsTsv = value;
    else if (name == "--sessions-tsv")
        options.sessionsTsv = value;
    else
        return false;
    return true;
}

const char* const kUsage =
    "usage: generate_game_dir DIR [--seed N] [--players N] [--weapons N] [--sessions N] "
    "[--records N] [--demos N] [--end YYYY-MM-DD | --now SECONDS] [--default-nick TEXT] "
    "[--join 0|1] "
    "[--kills-tsv PATH] [--sessions-tsv PATH]\n";

}  // namespace

int main(int argc, char** argv)
{
    if (PrintUsageIfAsked(argc, argv, kUsage)) return 0;
    if (argc < 2 || argc % 2 != 0 || IsOption(argv[1])) return UsageError(kUsage, 2);
    GameDirOptions options;
    options.directory = argv[1];
    try {
        for (int i = 2; i < argc; i += 2) {
            if (!ApplyOption(options, argv[i], argv[i + 1])) {
                std::fprintf(stderr, "unknown option %s\n", argv[i]);
                return 2;
            }
        }
        GameDirSummary summary = GenerateGameDir(options);
        std::printf(
            "%d kill logs, %lld records, %lld kills to store\nexpected kills: %s\n"
            "expected sessions: %s\n",
            summary.logFiles, summary.records, summary.expectedKills, summary.killsTsv.c_str(),
            summary.sessionsTsv.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
