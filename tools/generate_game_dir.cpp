// Writes a sample game directory: generate_game_dir DIR [--seed N] [--players N] [--weapons N]
// [--sessions N] [--records N] [--demos N] [--now SECONDS] [--default-nick TEXT] [--join 0|1]
// [--kills-tsv PATH] [--sessions-tsv PATH]
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/game_dir_generator.h"

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc % 2 != 0 || std::strncmp(argv[1], "--", 2) == 0) {
        std::fprintf(stderr,
                     "usage: %s DIR [--seed N] [--players N] [--weapons N] [--sessions N] "
                     "[--records N] [--demos N] [--now SECONDS] [--default-nick TEXT] "
                     "[--join 0|1] [--kills-tsv PATH] [--sessions-tsv PATH]\n",
                     argv[0]);
        return 2;
    }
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
