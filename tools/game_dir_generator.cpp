/*
 * Builds an artificial Soldat game directory of kill logs, demo files, an INI and an empty program
 * file, together with two TSV files that tell which kills and sessions the logs hold.
 * Generator::Run makes the players and weapons, draws the session starts, writes one log per start
 * while adding the matching TSV rows, and ends with the demos. All draws come from one seeded
 * engine, so adding, dropping or moving a draw changes everything generated after it. The loaders
 * at the end read the TSV files back into structs and rely on the column order used when writing.
 */
#include "tools/game_dir_generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kDay = 86400;
// In bytes, not characters; CleanNick cuts to it.
constexpr size_t kMaxStoredLength = 64;

// Some names hold blanks, dots or apostrophes, and one holds a single byte above 127 that is not
// valid UTF-8. The logs and TSV files carry that byte unchanged.
const char* const kBaseNames[] = {
    "Viper",    "Ghost",      "Rambo",       "Snake",       "Hawk",        "Blaze",
    "Cobra",    "Raven",      "Nomad",       "Shadow",      "Spike",       "Wolf",
    "Reaper",   "Phantom",    "Tank",        "Bullet",      "Frost",       "Havoc",
    "Jackal",   "Kilo",       "Lynx",        "Mamba",       "Nova",        "Onyx",
    "Panzer",   "Quake",      "Rook",        "Sarge",       "Titan",       "Ursa",
    "Vandal",   "Wraith",     "Xeno",        "Yeti",        "Zulu",        "Mr. Pink",
    "Big Boss", "Dr. Kill",   "Lucky Joe",   "Old Man",     "The Kid",     "Gunny",
    "O'Neil",   "D'Artagnan", "Rock'n'Roll", "Jack O'Hara", "Sgt. Pepper", "Killer Queen",
    "J\xe4ger", "No Name",    "Pvt. Ryan",   "Iceman",      "Maverick",    "Goose",
    "Stinger",
};
// The tag comes first, then the name. Several formats use the bar or the apostrophe, which
// CleanNick removes: "|SK|Viper" is expected as "SKViper".
const char* const kClanFormats[] = {"[%s] %s", "|%s|%s", "{%s}%s", "%s'%s", "%s | %s", "=%s= %s"};
const char* const kClanTags[] = {"GoR", "SK", "TnT", "RaW", "xXx", "NoX", "DoD", "EZ", "BOT"};

const char* const kWeapons[] = {
    "Desert Eagles",  "HK MP5",        "Ak-74",     "Steyr AUG",
    "Spas-12",        "Ruger 77",      "M79",       "Barrett M82A1",
    "FN Minimi",      "XM214 Minigun", "USSOCOM",   "Combat Knife",
    "Chainsaw",       "LAW",           "Grenade",   "Hands",
    "Stationary gun", "Bow",           "Flame Bow", "Cluster Grenade",
};
// Matched by text against the weapons in use, so the spelling must be that of kWeapons.
const char* const kSuicideWeapons[] = {"Grenade", "M79", "LAW", "Cluster Grenade"};

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\n\v\f\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Turns a nick of the log into the expected one. Trimming comes after the removal because a
// removed character can leave a blank at the edge; blanks inside stay, so "SK | Viper" becomes "SK
// Viper" with two.
std::string CleanNick(std::string nick)
{
    std::erase(nick, '|');
    std::erase(nick, '\'');
    return Trimmed(nick).substr(0, kMaxStoredLength);
}

std::string JoinNick(const std::string& nick, const GameDirOptions& options)
{
    const std::string& def = options.defaultNick;
    // Compares only the beginning: with the default "Major", "Major(1)" is joined to it, and so is
    // "Majority". An empty default would match every nick, hence the check.
    if (options.joinMultiple && !def.empty() && nick.compare(0, def.size(), def) == 0) return def;
    return nick;
}

std::string Format(const char* format, auto... args)
{
    // snprintf cuts longer results to 127 characters.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// A local time with the full year and months from 1 to 12.
struct Stamp {
    int year, month, day, hour, minute, second;
};

Stamp LocalStamp(std::int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    // localtime returns a pointer to a shared buffer, so the parts are copied at once.
    std::tm parts = *std::localtime(&t);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string StampText(const Stamp& s)
{
    return Format("%02d-%02d-%02d %02d:%02d:%02d", s.year % 100, s.month, s.day, s.hour, s.minute,
                  s.second);
}

// Built from the two-digit year that the log shows: 1 December 2007 gives 20000000 + 70000 + 1200
// + 1 = 20071201.
int DateNumber(const Stamp& s)
{
    return 20000000 + (s.year % 100) * 10000 + s.month * 100 + s.day;
}
// 09:05:30 gives 90530; being a number, it has no leading zero.
int TimeNumber(const Stamp& s)
{
    return s.hour * 10000 + s.minute * 100 + s.second;
}

// Throws instead of writing a row that ReadTsv would split in the wrong places.
void CheckNoTabs(const std::string& field)
{
    if (field.find_first_of("\t\r\n") != std::string::npos)
        throw std::runtime_error("field not representable in a TSV: " + field);
}

std::ofstream OpenForWriting(const fs::path& path)
{
    // Binary mode keeps the line ends as written on every platform, so "\r\n" does not grow a
    // second "\r".
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return out;
}

// Good for one Run: the lists and the summary only grow. It refers to the caller's options, which
// must live as long as it does.
class Generator {
public:
    explicit Generator(const GameDirOptions& options) : m_options(options), m_random(options.seed)
    {
        // A `now` of 0 means the current time; a fixed one, with the same seed and time zone,
        // repeats the same stamps.
        m_now = options.now ? options.now
                            : std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    }

    GameDirSummary Run();

private:
    void MakePlayers();
    void MakeWeapons();
    std::vector<std::int64_t> SessionStarts();
    void WriteLog(const fs::path& logDir, std::int64_t start, std::ofstream& kills,
                  std::ofstream& sessions);
    int PickPlayer();
    void WriteDemos();

    // Both ends are included, so an index is drawn with size - 1 as the upper end.
    int Uniform(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    const GameDirOptions& m_options;
    std::mt19937_64 m_random;
    std::int64_t m_now = 0;
    // The longest gap between two records, in seconds. SessionStarts sets it and WriteLog draws
    // with it, so the starts must be made before the first log.
    std::int64_t m_maxRecordStep = 25;
    std::set<std::string> m_logNames;
    // Names as the logs show them, uncleaned. The first three places belong to the default
    // nickname and its variants, which PickPlayer relies on.
    std::vector<std::string> m_players;
    std::vector<std::string> m_weapons;
    std::vector<std::string> m_suicideWeapons;  // those of m_weapons a player can kill himself with
    GameDirSummary m_summary;
};

void Generator::MakePlayers()
{
    std::string major = m_options.defaultNick.empty() ? "Major" : m_options.defaultNick;
    m_players = {major, major + "(1)", major + "(2)"};
    while (static_cast<int>(m_players.size()) < m_options.players) {
        std::string name = kBaseNames[Uniform(0, std::size(kBaseNames) - 1)];
        if (Chance(0.3)) {
            const char* format = kClanFormats[Uniform(0, std::size(kClanFormats) - 1)];
            const char* tag = kClanTags[Uniform(0, std::size(kClanTags) - 1)];
            name = Format(format, tag, name.c_str());
        }
        if (Chance(0.4)) name += std::to_string(Uniform(1, 99));
        // A few names get blanks around them, which stay in the log and are trimmed from the
        // expected nick.
        if (Chance(0.03)) name = " " + name + "  ";
        // A name already taken gets the present list size added, so a second "Viper" drawn as
        // entry 17 becomes "Viper 17".
        if (std::find(m_players.begin(), m_players.end(), name) != m_players.end())
            name += " " + std::to_string(m_players.size());
        m_players.push_back(name);
    }
    // The list starts with three names, so this cuts it when only two players are asked for.
    m_players.resize(std::max(m_options.players, 2));
}

void Generator::MakeWeapons()
{
    for (int i = 0; i < m_options.weapons; ++i) {
        // The 20 built-in weapons come first, then numbered ones: 30 weapons end with "Weapon 21"
        // to "Weapon 30".
        m_weapons.push_back(i < static_cast<int>(std::size(kWeapons))
                                ? kWeapons[i]
                                : "Weapon " + std::to_string(i + 1));
    }
    for (const char* weapon : kSuicideWeapons) {
        if (std::find(m_weapons.begin(), m_weapons.end(), weapon) != m_weapons.end())
            m_suicideWeapons.push_back(weapon);
    }
    // With six weapons or fewer none of the suicide weapons is among them. WriteLog draws from
    // this list, so it must not be empty and takes the first weapon.
    if (m_suicideWeapons.empty()) m_suicideWeapons.push_back(m_weapons.front());
}

// Starts in ascending order over about the last six months, the last quarter of them within the
// last 30 days; a session never starts before the previous one can have ended.
std::vector<std::int64_t> Generator::SessionStarts()
{
    // Records follow each other by 1 to 25 seconds, closer when that many would not fit
    // into three quarters of the six months.
    std::int64_t records = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(m_options.sessions) * m_options.recordsPerSession);
    // Steps from 1 to max average (max + 1) / 2, so three quarters of the span need max = span *
    // 3/2 / records - 1. For 1032000 records that is 15811200 * 3/2 / 1032000 = 22, less 1 = 21;
    // the average of 11 seconds then fills about 131 of the 183 days.
    m_maxRecordStep = std::clamp<std::int64_t>(183 * kDay * 3 / 2 / records - 1, 1, 25);
    std::vector<std::int64_t> starts;
    // At least one session is recent, even when fewer than four are asked for.
    int recent = std::max(1, m_options.sessions / 4);
    for (int i = 0; i < m_options.sessions; ++i) {
        std::int64_t span = (i >= m_options.sessions - recent ? 30 : 183) * kDay;
        starts.push_back(m_now - std::uniform_int_distribution<std::int64_t>(3600, span)(m_random));
    }
    std::sort(starts.begin(), starts.end());
    // The longest a session can last, plus a minute: 2000 records at 21 seconds at most give
    // 42060.
    std::int64_t sessionLength = m_options.recordsPerSession * m_maxRecordStep + 60;
    // Going upwards, each start is moved behind the longest possible end of the one before. This
    // can push the last ones past the present, which the shift below undoes.
    for (size_t i = 1; i < starts.size(); ++i)
        starts[i] = std::max(starts[i], starts[i - 1] + sessionLength);
    // Nothing lies in the future, however many sessions were asked for: the last record
    // lies two minutes before now at the latest.
    std::int64_t late = starts.empty() ? 0 : starts.back() + sessionLength - (m_now - 60);
    // All starts move by the same amount, which keeps the gaps between them; a negative `late`
    // moves nothing.
    for (std::int64_t& start : starts) start -= std::max<std::int64_t>(late, 0);
    return starts;
}

// The default nickname and its variants take part in about a quarter of the records; the
// other players are picked with a skew so that some are met far more often than others.
int Generator::PickPlayer()
{
    // With only two players the upper end drops to 1, so the index stays inside the list.
    if (Chance(0.25)) return Uniform(0, std::min<int>(2, m_players.size() - 1));
    double u = std::uniform_real_distribution<double>(0, 1)(m_random);
    // Squaring favours low indexes: half of the draws have u below 0.5 and so land in the first
    // quarter of the list, up to index 74 of 300.
    return static_cast<int>(u * u * (m_players.size() - 1));
}

// Writes one log and its expected rows from the same draws. The log gets the raw names and the TSV
// the cleaned and joined ones.
void Generator::WriteLog(const fs::path& logDir, std::int64_t start, std::ofstream& kills,
                         std::ofstream& sessions)
{
    Stamp first = LocalStamp(start);
    std::string name =
        "KillLog-" + Format("%02d-%02d-%02d %02d-%02d-%02d", first.year % 100, first.month,
                            first.day, first.hour, first.minute, first.second);
    // Local stamps repeat when the clocks go back; the name must stay unique all the same.
    if (!m_logNames.insert(name).second) name += "-" + std::to_string(m_summary.logFiles);
    name += ".txt";
    std::string text = StampText(first) + "\r\n";
    std::int64_t t = start;
    Stamp last = first;
    int stored = 0;
    for (int r = 0; r < m_options.recordsPerSession; ++r) {
        t += std::uniform_int_distribution<std::int64_t>(1, m_maxRecordStep)(m_random);
        last = LocalStamp(t);
        int killer = PickPlayer();
        int victim = PickPlayer();
        std::string weapon = m_weapons[Uniform(0, m_weapons.size() - 1)];
        // 2 in 100 records are "Selfkill", 3 in 100 a suicide with a real weapon, and the rest
        // need two different players, so the victim is drawn again until it differs.
        double kind = std::uniform_real_distribution<double>(0, 1)(m_random);
        if (kind < 0.02) {
            victim = killer;
            weapon = "Selfkill";
        } else if (kind < 0.05) {
            victim = killer;
            weapon = m_suicideWeapons[Uniform(0, m_suicideWeapons.size() - 1)];
        } else {
            while (victim == killer) victim = Uniform(0, m_players.size() - 1);
        }
        text += "--- " + StampText(last) + "\r\n" + m_players[killer] + "\r\n" + m_players[victim] +
                "\r\n" + weapon + "\r\n";
        // Such a record stays in the log but gets no expected row. A suicide with a real weapon
        // does get one, with the same winner and loser.
        if (weapon == "Selfkill") continue;
        std::string winner = JoinNick(CleanNick(m_players[killer]), m_options);
        std::string loser = JoinNick(CleanNick(m_players[victim]), m_options);
        for (const std::string* field : {&winner, &loser, &weapon}) CheckNoTabs(*field);
        kills << name << '\t' << DateNumber(last) << '\t' << TimeNumber(last) << '\t' << winner
              << '\t' << loser << '\t' << weapon << '\n';
        ++stored;
    }
    // The temporary stream is closed at the end of this statement. It must be, because a later
    // flush would overwrite the write time set next.
    OpenForWriting(logDir / name) << text;
    // The game last wrote the log at its last kill: the logs are those of a game that has
    // been closed since.
    fs::last_write_time(logDir / name,
                        std::chrono::file_clock::from_sys(
                            std::chrono::system_clock::time_point(std::chrono::seconds(t))));
    // The end is the last record of the log, even a "Selfkill"; without records it equals the
    // start.
    sessions << name << '\t' << DateNumber(first) << '\t' << TimeNumber(first) << '\t'
             << DateNumber(last) << '\t' << TimeNumber(last) << '\t' << stored << '\n';
    m_summary.logFiles++;
    m_summary.records += m_options.recordsPerSession;
    m_summary.expectedKills += stored;
}

// Demo contents are never read by the program; only names, times and sizes matter, so the
// large ones are left sparse.
void Generator::WriteDemos()
{
    static const char* const kMaps[] = {"ctf_Ash", "ctf_Run",   "inf_Moonshine", "Aero",
                                        "Blox",    "ctf_Kampf", "Arena 2",       "Factory"};
    fs::path demoDir = fs::path(m_options.directory) / "Demos";
    fs::create_directories(demoDir);
    for (int i = 0; i < m_options.demos; ++i) {
        // The map names repeat after eight demos, and the running number keeps the files apart:
        // "ctf_Ash 1.sdm", then "ctf_Ash 9.sdm".
        fs::path path = demoDir / (std::string(kMaps[i % std::size(kMaps)]) + " " +
                                   std::to_string(i + 1) + ".sdm");
        // Drawn evenly on a logarithmic scale from 5 bytes to 4 million, so sizes from 5 to 50 are
        // as frequent as those from 5000 to 50000.
        double exponent =
            std::uniform_real_distribution<double>(std::log(5.0), std::log(4e6))(m_random);
        auto size = static_cast<std::uintmax_t>(std::exp(exponent));
        // The text is cut to the size, so a demo of 7 bytes holds "SOLDATD" and resize_file never
        // has to shorten it.
        OpenForWriting(path) << std::string("SOLDATDEMO").substr(0, std::min<size_t>(size, 10));
        fs::resize_file(path, size);
        std::int64_t age = std::uniform_int_distribution<std::int64_t>(60, 120 * kDay)(m_random);
        auto when = std::chrono::system_clock::time_point(std::chrono::seconds(m_now - age));
        // Set last, since writing and resizing change the time.
        fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
    }
}

GameDirSummary Generator::Run()
{
    // Two players are the least because WriteLog would look for a different victim without end,
    // and one weapon because it draws from the list.
    if (m_options.directory.empty() || m_options.players < 2 || m_options.weapons < 1 ||
        m_options.sessions < 0 || m_options.recordsPerSession < 0 || m_options.demos < 0)
        throw std::runtime_error("game directory options out of range");
    fs::path root(m_options.directory);
    fs::path logDir = root / "Logs" / "Kills";
    fs::create_directories(logDir);
    OpenForWriting(root / "Soldat.INI") << "[GAME]\r\nLOGGING=1\r\n";
    // An empty stand-in for the game's program: it makes the folder a desktop game's, closed,
    // whose logs an import disposes of all.
    OpenForWriting(root / "Soldat.exe");

    m_summary.killsTsv =
        m_options.killsTsv.empty() ? (root / "expected_kills.tsv").string() : m_options.killsTsv;
    m_summary.sessionsTsv = m_options.sessionsTsv.empty()
                                ? (root / "expected_sessions.tsv").string()
                                : m_options.sessionsTsv;
    // Both streams stay open over all the logs, each of which appends its rows.
    std::ofstream kills = OpenForWriting(m_summary.killsTsv);
    std::ofstream sessions = OpenForWriting(m_summary.sessionsTsv);
    kills << "file\tkdate\tktime\twinner\tloser\tweapon\n";
    sessions << "file\tfrom_date\tfrom_time\tto_date\tto_time\tkills\n";

    MakePlayers();
    MakeWeapons();
    // SessionStarts runs once, before the first log, and so sets the record step in time.
    for (std::int64_t start : SessionStarts()) WriteLog(logDir, start, kills, sessions);
    WriteDemos();
    // A failed write, on a full disk for instance, only marks the stream, so it is checked here
    // before the summary is returned.
    if (!kills.flush() || !sessions.flush()) throw std::runtime_error("cannot write the TSV files");
    return m_summary;
}

// Skips the heading and throws on a row with another number of fields, an empty line included.
std::vector<std::vector<std::string>> ReadTsv(const std::string& path, size_t columns)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
        // getline yields no field after a final tab, so an empty last column is added by hand:
        // "a\tb\t" has three fields.
        if (!line.empty() && line.back() == '\t') fields.emplace_back();
        if (fields.size() != columns) throw std::runtime_error("malformed row in " + path);
        rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace

GameDirSummary GenerateGameDir(const GameDirOptions& options)
{
    return Generator(options).Run();
}

std::vector<ExpectedKill> LoadExpectedKills(const std::string& tsvPath)
{
    std::vector<ExpectedKill> kills;
    // The indexes follow the column order of WriteLog; stoi throws when a number column holds no
    // number.
    for (auto& f : ReadTsv(tsvPath, 6))
        kills.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), f[3], f[4], f[5]});
    return kills;
}

std::vector<ExpectedSession> LoadExpectedSessions(const std::string& tsvPath)
{
    std::vector<ExpectedSession> sessions;
    for (auto& f : ReadTsv(tsvPath, 6)) {
        sessions.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]),
                            std::stoi(f[4]), std::stoi(f[5])});
    }
    return sessions;
}
