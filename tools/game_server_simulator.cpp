/*
 * Gathers kills in memory as log text and appends them to a log file only when flushed. AddKill
 * adds a kill's lines to m_gathered and notes in m_pending the offset where they end. FlushPart
 * writes a prefix of that text, then moves the kills lying wholly inside it to m_written, or
 * counts the pending ones as dropped when the append fails. The offsets count from the start of
 * m_gathered, so text and offsets must shrink together.
 */
#include "tools/game_server_simulator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Names as a public server sees them, none holding a character the import removes, so
// that a written kill and its stored row compare as they are.
const char* const kPlayers[] = {
    "Viper",     "[GoR] Frost", "Ghost",   "Rambo",      "{SK}Hawk", "Cobra",
    "Raven",     "=TnT= Nomad", "Shadow",  "Spike",      "Dr. Kill", "J\xe4ger",
    "Lucky Joe", "Iceman",      "The Kid", "xXx Wraith",
};
const char* const kWeapons[] = {
    "Desert Eagles",
    "HK MP5",
    "Ak-74",
    "Steyr AUG",
    "Spas-12",
    "Ruger 77",
    "M79",
    "Barrett M82A1",
    "FN Minimi",
    "XM214 Minigun",
    "USSOCOM",
    "Combat Knife",
    "Chainsaw",
    "LAW",
    "Grenade",
    "Clusters",
    "Cluster Grenades",
    "Hands",
    "Stationary gun",
};

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

std::string Stamp(const std::tm& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d", t.tm_year % 100, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace

GameServerSimulator::GameServerSimulator(std::string serverFolder, unsigned seed,
                                         std::uintmax_t sizeLimit)
    : m_logFolder(std::move(serverFolder) + "/logs/kills"), m_sizeLimit(sizeLimit), m_random(seed)
{
    // The folder has to exist before any log starts, since open makes no directories. No log is
    // begun here; Start or the first flush with kills does that.
    fs::create_directories(m_logFolder);
}

void GameServerSimulator::Start()
{
    // Without a log, Flush would begin one for kills already gathered and the call below a second.
    // Skipped, they wait for the next flush.
    if (!m_newestLog.empty()) Flush();
    StartLog();
}

void GameServerSimulator::StartLog()
{
    const std::tm now = LocalNow();
    char day[40];
    std::snprintf(day, sizeof day, "%02d-%02d-%02d", now.tm_year % 100, now.tm_mon + 1,
                  now.tm_mday);
    for (int number = 1;; ++number) {
        char name[96];
        std::snprintf(name, sizeof name, "/killlog-%s-%02d.txt", day, number);
        const std::string path = m_logFolder + name;
        // The first free number of the day; made exclusively, as another log of that name
        // must never be written over.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken number moves on to the next; another error would recur for every number
            // and loop forever.
            if (errno == EEXIST) continue;
            throw std::runtime_error("cannot start the kill log " + path);
        }
        const std::string header = Stamp(now) + "    Kill Log Started\n";
        const bool written =
            write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
        close(fd);
        if (!written) throw std::runtime_error("cannot write the kill log " + path);
        // Set only once the header is written, so a failed start leaves the former log current.
        m_newestLog = path;
        ++m_logsStarted;
        return;
    }
}

void GameServerSimulator::AddKill()
{
    std::uniform_int_distribution<size_t> player(0, std::size(kPlayers) - 1);
    std::uniform_int_distribution<size_t> weapon(0, std::size(kWeapons) - 1);
    const size_t killer = player(m_random);
    size_t victim = player(m_random);
    // About one kill in twenty is a suicide, which the log writes with the weapon used.
    if (victim == killer && m_random() % 20 != 0) victim = (victim + 1) % std::size(kPlayers);
    // Read once, so that the stamp in the log and the expected row show the same moment.
    const std::tm now = LocalNow();
    // 5 March 2024, 07:08:09 gives 20240305 and 70809.
    SimulatedKill kill{
        20000000 + (now.tm_year % 100) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday,
        now.tm_hour * 10000 + now.tm_min * 100 + now.tm_sec, kPlayers[killer], kPlayers[victim],
        kWeapons[weapon(m_random)]};
    m_gathered +=
        "--- " + Stamp(now) + "\n" + kill.winner + "\n" + kill.loser + "\n" + kill.weapon + "\n";
    m_pending.push_back({m_gathered.size(), std::move(kill)});
}

bool GameServerSimulator::Append(const std::string& bytes) const
{
    // No O_CREAT: a log that was taken away stays away.
    const int fd = open(m_newestLog.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    // Empty text succeeds once the log opens; a short write counts as failure.
    const bool written = bytes.empty() || write(fd, bytes.data(), bytes.size()) ==
                                              static_cast<ssize_t>(bytes.size());
    close(fd);
    return written;
}

void GameServerSimulator::FlushPart(std::size_t bytes)
{
    if (m_gathered.empty()) return;
    if (m_newestLog.empty()) StartLog();
    bytes = std::min(bytes, m_gathered.size());
    if (!Append(m_gathered.substr(0, bytes))) {
        // This includes a kill whose first lines an earlier part already wrote, as its end was not
        // reached.
        m_dropped += static_cast<long long>(m_pending.size());
        m_pending.clear();
        m_gathered.clear();
        return;
    }
    size_t done = 0;
    while (done < m_pending.size() && m_pending[done].end <= bytes)
        m_written.push_back(std::move(m_pending[done++].kill));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(done));
    // With ends 60 and 120 and 100 bytes written, the first kill is done and the second now ends
    // at 20, matching the text left after the erase.
    for (PendingKill& pending : m_pending) pending.end -= bytes;
    m_gathered.erase(0, bytes);
}

void GameServerSimulator::Flush()
{
    FlushPart(m_gathered.size());
    std::error_code error;
    // On failure file_size returns the largest value, which passes the comparison, so the error is
    // checked after it. A log that was taken away therefore starts no new one.
    if (!m_newestLog.empty() && fs::file_size(m_newestLog, error) > m_sizeLimit && !error)
        StartLog();
}
