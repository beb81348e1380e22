/*
 * Finds the clan tag in a nickname and sums a ranking's players by that tag. `ComputeClans` passes
 * the ranked nicknames to `ClanTag`, collects the tagged players in a map, then works out the
 * percentages and sorts by kills. `ClanTag` tries the enclosing forms first and the bar form last,
 * and both leave the cutting to `TagBefore`. Players without a tag are left out.
 */
#include "stats/clan_tags.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "stats/player_rating.h"

namespace {

constexpr size_t kLongestTag = 8;

// The tag's characters and what follows it, when `name` begins with a tag closed by
// `close` after one to eight characters without a blank.
std::optional<CString> TagBefore(std::string_view name, char close)
{
    const size_t end = name.find(close);
    // Position `end` is also the tag's length, so this refuses a missing closer, an empty tag such
    // as `[]Wolf` and a tag of nine or more characters.
    if (end == std::string_view::npos || end == 0 || end > kLongestTag) return std::nullopt;
    const std::string_view tag = name.substr(0, end);
    if (tag.find(' ') != std::string_view::npos) return std::nullopt;
    std::string_view rest = name.substr(end + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // A tag alone, such as `[RK]`, is a plain nickname.
    if (rest.empty()) return std::nullopt;
    return CString(std::string(tag).c_str());
}

}  // namespace

std::optional<CString> ClanTag(const CString& nick)
{
    std::string_view name(nick.GetString());
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (name.size() < 3) return std::nullopt;
    struct Bracket {
        char open, close;
    };
    for (const Bracket b : {Bracket{'[', ']'}, Bracket{'{', '}'}, Bracket{'=', '='},
                            Bracket{'|', '|'}}) {
        // The opening character settles the form: `[AB|Wolf` lacks its `]` and gives nothing,
        // without a try at the bar form.
        if (name.front() == b.open) return TagBefore(name.substr(1), b.close);
    }
    // "TAG|Name" and "TAG | Name": the tag ends at the bar or at the blank before it.
    const size_t bar = name.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    // In `TAG | Name` the bar is at 4 and the blank at 3, so `end` is 3; in `TAG|Name` it is the
    // bar itself at 3.
    const size_t end = bar > 0 && name[bar - 1] == ' ' ? bar - 1 : bar;
    const std::optional<CString> tag = TagBefore(name, name[end]);
    // `TagBefore` stops at the first blank, which may come before `end`: `A B | C` yields `A` with
    // length 1 where `end` is 3, and is refused.
    if (!tag || std::string_view(tag->GetString()).size() != end) return std::nullopt;
    return tag;
}

std::optional<std::vector<ClanRow>> ComputeClans(CKillDb& db, const StatisticsFilter& filter)
{
    const auto players = ComputePlayerRanking(db, filter, 0, PlayerOrder::Rating);
    if (!players) return std::nullopt;
    std::map<std::string, ClanRow> clans;
    std::map<std::string, long long> tagKills;  // the kills of the member whose tag shows
    for (const PlayerRow& player : *players) {
        const std::optional<CString> tag = ClanTag(player.nick);
        if (!tag) continue;
        const std::string key = RatingKey(*tag);
        ClanRow& clan = clans[key];
        // A new clan takes its first member's spelling; later only a member with strictly more
        // kills replaces it, so a tie keeps the earlier one.
        if (clan.members.empty() || player.kills > tagKills[key]) {
            clan.tag = *tag;
            tagKills[key] = player.kills;
        }
        clan.members.push_back(player);
        clan.kills += player.kills;
        clan.deaths += player.deaths;
        clan.suicides += player.suicides;
    }
    std::vector<ClanRow> rows;
    for (auto& [key, clan] : clans) {
        const long long fights = clan.kills + clan.deaths;
        // 30 kills and 10 deaths give 75.0; without either, the test avoids a division by zero and
        // gives 0.0.
        clan.skill = FormatString("%.1f", fights ? clan.kills * 100.0 / fights : 0.0);
        rows.push_back(std::move(clan));
    }
    // The stable sort leaves clans with equal kills in the map's key order, so the result does not
    // vary between runs.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ClanRow& a, const ClanRow& b) { return a.kills > b.kills; });
    return rows;
}
