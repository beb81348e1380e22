// A game server that writes kill logs in real time, as the game does:
//   simulate_game_server FOLDER [--kills N] [--kill-every-ms MS] [--flush-every-ms MS]
//                        [--size-limit BYTES] [--seed N] [--written-tsv PATH]
// It starts a new log, adds a kill every --kill-every-ms (default 100) and flushes every
// --flush-every-ms (default 60000, the game's default), until N kills (default: no end) or
// until SIGTERM or SIGINT; then it flushes once more and prints its figures: kills written,
// kills dropped by failed appends, logs started. --written-tsv lists the written kills
// (kdate, ktime, winner, loser, weapon) for a comparison with a database.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <thread>

#include "tools/game_server_simulator.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int)
{
    g_stop = 1;
}

struct Options {
    std::string folder;
    long long kills = -1;
    long long killEveryMs = 100;
    long long flushEveryMs = 60000;
    std::uintmax_t sizeLimit = kGameLogSizeLimit;
    unsigned seed = 1;
    std::string writtenTsv;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0) {
            options.folder = name;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (name == "--kills")
            options.kills = std::stoll(value);
        else if (name == "--kill-every-ms")
            options.killEveryMs = std::stoll(value);
        else if (name == "--flush-every-ms")
            options.flushEveryMs = std::stoll(value);
        else if (name == "--size-limit")
            options.sizeLimit = std::stoull(value);
        else if (name == "--seed")
            options.seed = static_cast<unsigned>(std::stoul(value));
        else if (name == "--written-tsv")
            options.writtenTsv = value;
        else
            return false;
    }
    return !options.folder.empty() && options.killEveryMs > 0 && options.flushEveryMs > 0;
}

void WriteTsv(const std::string& path, const GameServerSimulator& server)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const SimulatedKill& kill : server.Written())
        out << kill.kdate << '\t' << kill.ktime << '\t' << kill.winner << '\t' << kill.loser << '\t'
            << kill.weapon << '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        if (!ParseOptions(argc, argv, options)) {
            std::fputs(
                "usage: simulate_game_server FOLDER [--kills N] [--kill-every-ms MS] "
                "[--flush-every-ms MS] [--size-limit BYTES] [--seed N] "
                "[--written-tsv PATH]\n",
                stderr);
            return 2;
        }
        std::signal(SIGTERM, Stop);
        std::signal(SIGINT, Stop);
        GameServerSimulator server(options.folder, options.seed, options.sizeLimit);
        server.Start();
        using Clock = std::chrono::steady_clock;
        const auto killEvery = std::chrono::milliseconds(options.killEveryMs);
        const auto flushEvery = std::chrono::milliseconds(options.flushEveryMs);
        auto nextKill = Clock::now() + killEvery;
        auto nextFlush = Clock::now() + flushEvery;
        long long added = 0;
        while (!g_stop && (options.kills < 0 || added < options.kills)) {
            std::this_thread::sleep_until(std::min(nextKill, nextFlush));
            const auto now = Clock::now();
            if (now >= nextKill) {
                server.AddKill();
                ++added;
                nextKill += killEvery;
            }
            if (now >= nextFlush) {
                server.Flush();
                nextFlush += flushEvery;
            }
        }
        server.Flush();
        if (!options.writtenTsv.empty()) WriteTsv(options.writtenTsv, server);
        std::printf("written %zu dropped %lld logs %d\n", server.Written().size(), server.Dropped(),
                    server.LogsStarted());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "simulate_game_server: %s\n", error.what());
        return 1;
    }
}
