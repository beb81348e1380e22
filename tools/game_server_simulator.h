// A game server writing its kill logs as the real one does, for tests and benchmarks of
// logs that grow while they are imported:
// - kills gather in memory; a flush opens the newest log for appending, writes every line
//   gathered since the last one and closes it again, so between flushes nobody holds it;
// - the append never creates the file: when the log was deleted or renamed, the flush
//   fails and its kills are dropped for good;
// - a new log is started at each server start and once a flush leaves the log past the
//   size limit (512,000 bytes): logs/kills/killlog-YY-MM-DD-NN.txt, NN the first free
//   number of the day, beginning with "YY-MM-DD HH:MM:SS    Kill Log Started".
// Each kill gets the wall clock's moment, as the game stamps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

constexpr std::uintmax_t kGameLogSizeLimit = 512000;

// One kill as the database must hold it once imported (no Selfkill records are written).
struct SimulatedKill {
    int kdate = 0;  // yyyymmdd
    int ktime = 0;  // hhmmss
    std::string winner;
    std::string loser;
    std::string weapon;
    friend bool operator==(const SimulatedKill&, const SimulatedKill&) = default;
    friend auto operator<=>(const SimulatedKill&, const SimulatedKill&) = default;
};

class GameServerSimulator {
public:
    // The server's user folder; logs/kills is made below it.
    explicit GameServerSimulator(std::string serverFolder, unsigned seed = 1,
                                 std::uintmax_t sizeLimit = kGameLogSizeLimit);

    // A server start: the kills still gathered are flushed to the old log, then a new log
    // begins.
    void Start();
    // One kill between two of the server's players, with a weapon of the real game.
    void AddKill();
    // Writes everything gathered to the newest log (or drops it when the append fails), then
    // starts a new log when this one passed the size limit.
    void Flush();
    // A flush caught in the middle: only the first `bytes` bytes of what is gathered reach the
    // log now; the rest follows with the next flush. A failed append drops everything, as a
    // whole flush would.
    void FlushPart(std::size_t bytes);

    // Kills whose four lines all reached a log, in the order written.
    const std::vector<SimulatedKill>& Written() const { return m_written; }
    long long Dropped() const { return m_dropped; }
    int LogsStarted() const { return m_logsStarted; }
    // The path of the log the server appends to.
    const std::string& NewestLog() const { return m_newestLog; }
    std::size_t GatheredBytes() const { return m_gathered.size(); }

private:
    struct PendingKill {
        std::size_t end;  // where its lines end in m_gathered
        SimulatedKill kill;
    };
    void StartLog();
    // Appends bytes to the newest log without creating it; false when that fails.
    bool Append(const std::string& bytes) const;

    std::string m_logFolder;
    std::uintmax_t m_sizeLimit;
    std::mt19937 m_random;
    std::string m_newestLog;
    std::string m_gathered;
    std::vector<PendingKill> m_pending;
    std::vector<SimulatedKill> m_written;
    long long m_dropped = 0;
    int m_logsStarted = 0;
};
