/*
 * Builds the site's HTML pages as strings: the ranking, one player, one player against another,
 * and errors. Each page function assembles a body from the helpers for forms, notes, cells and
 * tables, then hands it to Page, which wraps it in the shared head and header. Nicknames and typed
 * values are escaped with Html where they enter the markup, and links are percent-encoded with
 * UrlComponent before that. The form's time range is carried in the player and versus links, so it
 * stays in force as the reader moves between those pages.
 */
#include "web/pages.h"

#include "export/table_text.h"
#include "web/html_text.h"
#include "web/site_assets.h"
#include "web/svg_chart.h"

namespace {

// The title is plain text and is escaped here, so callers must not escape it themselves. The body
// is markup and goes in as it stands, so callers must have escaped whatever they put into it.
std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\"><title>" +
           Html(title) +
           " - Fragora</title><link rel=\"stylesheet\" href=\"/style.css\">"
           "<script src=\"/sort.js\" defer></script></head>\n<body><header>"
           "<a class=\"home\" href=\"/\">Fragora</a><span>Soldat statistics</span></header>\n"
           "<main>" +
           body + "</main></body></html>\n";
}

// "?from=...&to=..." of the non-empty values; empty when there are none.
std::string Query(const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string query;
    for (const auto& [name, value] : values) {
        if (value.empty()) continue;
        // The first value kept gets the '?', whichever it is: with an empty "from" and a "to" of
        // "2024-05-01" the result is "?to=2024-05-01". Only values are encoded; names are expected
        // to be plain words.
        query += (query.empty() ? "?" : "&") + name + "=" + UrlComponent(value);
    }
    return query;
}

std::string RangeQuery(const PageForm& form)
{
    return Query({{"from", form.from}, {"to", form.to}});
}

// Only the value is escaped, as it is what the visitor typed. Label, name, placeholder and class
// go in unchanged, so they must be literals free of markup characters.
std::string Input(const char* label, const char* name, const std::string& value,
                  const char* placeholder, const char* cssClass = "")
{
    return "<label>" + std::string(label) + "<input class=\"" + cssClass + "\" name=\"" + name +
           "\" value=\"" + Html(value) + "\" placeholder=\"" + placeholder + "\"></label>";
}

// The form of a page: the time range, and on the ranking the minimum of kills.
std::string RangeForm(const PageForm& form, bool ranking)
{
    // Without an action attribute the form submits to the page's own path, so one form serves the
    // ranking, a player and a versus page.
    std::string html = "<form class=\"range\" method=\"get\">" +
                       Input("From", "from", form.from, "YYYY-MM-DD HH:MM") +
                       Input("To", "to", form.to, "YYYY-MM-DD HH:MM");
    if (ranking) {
        html += Input("Min. kills", "min-kills", form.minKills, "1", "count");
        // Submitting a GET form replaces the whole query string, so the chosen order would be lost
        // without this hidden field.
        if (!form.sort.empty())
            html += "<input type=\"hidden\" name=\"sort\" value=\"" + Html(form.sort) + "\">";
    }
    return html + "<button type=\"submit\">Show</button></form>";
}

// Returns markup with the typed times already escaped; escaping it again would show the references
// as text. An open end is named in words: only a "to" of "2024-05-01" gives "From the first kill
// to 2024-05-01."
std::string RangeNote(const PageForm& form)
{
    if (form.from.empty() && form.to.empty()) return "All time.";
    return "From " + (form.from.empty() ? std::string("the first kill") : Html(form.from)) +
           " to " + (form.to.empty() ? std::string("the last kill") : Html(form.to)) + ".";
}

// One column head for Head, which inserts the title unescaped; the flag gives the head the same
// "number" class that Cell gives to its cells.
struct Column {
    const char* title;
    bool number;
};

std::string Head(const std::vector<Column>& columns)
{
    std::string html = "<thead><tr>";
    for (const Column& column : columns) {
        html += std::string("<th") + (column.number ? " class=\"number\"" : "") +
                "><a href=\"#\">" + column.title + "</a></th>";
    }
    return html + "</tr></thead>";
}

// Takes finished markup, so text must go through Html before it comes here.
std::string Cell(const std::string& html, bool number = true)
{
    return std::string(number ? "<td class=\"number\">" : "<td>") + html + "</td>";
}

// "1623 ± 41", sorted by the rating less two standard errors, as the server sorts it.
std::string RatingCell(const PlayerStrength& strength)
{
    // The attribute holds the conservative rating with three decimals, while the visible text
    // shows the rating and its uncertainty, so the sort key is not the first number the reader
    // sees.
    return "<td class=\"number\" data-value=\"" + FormatString("%.3f", strength.Conservative()).str() +
           "\">" + Html(RatingText(strength.rating)) + " \xC2\xB1 " +
           Html(RatingText(strength.uncertainty)) + "</td>";
}

std::string WeaponTable(const WeaponView& view)
{
    std::string html = "<div class=\"table-wrap\"><table class=\"sortable weapons\">" +
                       Head({{"Weapon", false},
                             {"Kills", true},
                             {"Deaths", true},
                             {"Suicides", true},
                             {"Skill %", true}}) +
                       "<tbody>";
    // Shared by the body rows and the total, so that both have their cells in the order of the
    // heads above.
    const auto row = [](const WeaponRow& r) {
        return "<tr class=\"" + ColourClass(r.colour) + "\">" + Cell(Html(r.weapon), false) +
               Cell(Html(r.kills)) + Cell(Html(r.deaths)) + Cell(Html(r.suicides)) +
               Cell(Html(r.skill)) + "</tr>";
    };
    for (const WeaponRow& r : view.rows) html += row(r);
    // The total stands in the table's foot, apart from the body rows.
    return html + "</tbody><tfoot>" + row(view.total) + "</tfoot></table></div>";
}

// Which nickname a page shows, and why when it is not the one typed.
std::string MatchNote(const std::string& typed, const CString& shown)
{
    // The typed name is UTF-8 and the stored one Latin-1, so they are compared as UTF-8. The
    // comparison is exact: typing "bob" when "Bob" is shown brings up the note.
    const std::string utf8 = Latin1ToUtf8(shown).str();
    if (utf8 == typed) return {};
    return "<p class=\"note\">Shown: <strong>" + Html(shown) +
           "</strong>, the player whose "
           "nickname matches \xE2\x80\x9C" +
           Html(typed) + "\xE2\x80\x9D.</p>";
}

}  // namespace

// The nickname is one path segment: a '/' in it becomes %2F and cannot split the path. Only the
// time range goes along; the ranking's minimum and order are left behind.
std::string PlayerLink(const CString& nick, const PageForm& form)
{
    return "/player/" + UrlComponent(nick) + RangeQuery(form);
}

// The order of the names matters: the page is seen from the first one, and swapping them gives the
// opposite view.
std::string VersusLink(const CString& winner, const CString& loser, const PageForm& form)
{
    return "/versus/" + UrlComponent(winner) + "/" + UrlComponent(loser) + RangeQuery(form);
}

std::string RankingPage(const std::vector<PlayerRow>& rows, const PageForm& form)
{
    const std::string least = form.minKills.empty() ? "1" : form.minKills;
    std::string body = "<h1>Ranking of all players</h1><p class=\"note\">" + RangeNote(form) +
                       " Players with at least " + Html(least) +
                       (least == "1" ? " kill" : " kills") + ".</p>" + RangeForm(form, true);
    // The form is already in the body, so the visitor can change the range or the minimum from the
    // empty page.
    if (rows.empty()) return Page("Ranking", body + "<p>No player in this range.</p>");
    // Each head asks the server for its order; the script sorts in place instead.
    const struct {
        const char* title;
        const char* sort;
    } heads[] = {{"Player", "nick"},         {"Kills", "kills"},   {"Deaths", "deaths"},
                 {"Suicides", "suicides"},   {"Skill %", "skill"}, {"Rating", "rating"},
                 {"Last seen", "last-seen"}};
    // An empty order marks the Rating head as the current one.
    const std::string current = form.sort.empty() ? "rating" : form.sort;
    body +=
        "<div class=\"table-wrap\"><table class=\"sortable ranking\"><thead><tr>"
        "<th class=\"number\">#</th>";
    for (const auto& head : heads) {
        const bool number =
            std::string(head.sort) != "nick" && std::string(head.sort) != "last-seen";
        // Each link keeps the range and the minimum and changes only the order. Html below turns
        // the '&' between the values into a reference, as an attribute requires.
        const std::string href = Query({{"from", form.from},
                                        {"to", form.to},
                                        {"min-kills", form.minKills},
                                        {"sort", head.sort}});
        body += std::string("<th") + (number ? " class=\"number\"" : "") +
                (current == head.sort
                     ? " aria-sort=\"" + std::string(number ? "descending" : "ascending") + "\""
                     : std::string()) +
                "><a href=\"" + Html(href) + "\">" + head.title + "</a></th>";
    }
    body += "</tr></thead><tbody>";
    int place = 0;
    for (const PlayerRow& row : rows) {
        // The place is the row's position in the order received, so it counts from 1 whichever
        // column the ranking is sorted by.
        body += "<tr class=\"" + ColourClass(row.colour) + "\">" + Cell(std::to_string(++place)) +
                "<td><a href=\"" + Html(PlayerLink(row.nick, form)) + "\">" + Html(row.nick) +
                "</a></td>" + Cell(std::to_string(row.kills)) + Cell(std::to_string(row.deaths)) +
                Cell(std::to_string(row.suicides)) + Cell(Html(row.skill)) +
                RatingCell(row.strength) + Cell(Html(DayText(row.lastDay)), false) + "</tr>";
    }
    return Page("Ranking", body + "</tbody></table></div>");
}

std::string PlayerPage(const PlayerPageContent& content, const PageForm& form)
{
    // Binding the returned value to a const reference keeps it alive to the end of the function.
    // Without a winner the nickname is empty.
    const CString& nick = content.weapons.winner.value_or(CString());
    const PlayerStrength& strength = content.strength;
    std::string body = "<h1>" + Html(nick) + "</h1>" + MatchNote(content.typed, nick) +
                       "<p class=\"note\">" + RangeNote(form) + "</p>" + RangeForm(form, false);
    body += "<p class=\"rating\">Rating <strong>" + Html(RatingText(strength.rating)) +
            "</strong> \xC2\xB1 " + Html(RatingText(strength.uncertainty)) + " from " +
            std::to_string(strength.fights) +
            (strength.fights == 1 ? " fight" : " fights") +
            " (Bradley-Terry on Elo's scale; the ranking counts it as at least " +
            Html(RatingText(strength.Conservative())) + ").</p>";
    body += "<h2>Weapons</h2>" + WeaponTable(content.weapons.view);
    body += "<h2>Top enemies</h2>";
    if (content.enemies.view.rows.empty()) {
        body += "<p>No enemy in this range.</p>";
    } else {
        // The counts in these rows are the enemy's: Kills are those the enemy made. The versus
        // link puts this page's player first, so it opens the view from the other side.
        body += "<p class=\"note\">The players who killed " + Html(nick) +
                " most often, seen from the enemy.</p><div class=\"table-wrap\">"
                "<table class=\"sortable enemies\">" +
                Head({{"Enemy", false},
                      {"Kills", true},
                      {"Deaths", true},
                      {"Skill %", true},
                      {"Weapons", false}}) +
                "<tbody>";
        for (const EnemyRow& row : content.enemies.view.rows) {
            body += "<tr class=\"" + ColourClass(row.colour) + "\"><td><a href=\"" +
                    Html(PlayerLink(row.enemy, form)) + "\">" + Html(row.enemy) + "</a></td>" +
                    Cell(Html(row.kills)) + Cell(Html(row.deaths)) + Cell(Html(row.skill)) +
                    "<td><a href=\"" + Html(VersusLink(nick, row.enemy, form)) +
                    "\">versus</a></td></tr>";
        }
        body += "</tbody></table></div>";
    }
    const bool daily = content.trend.grouping == TrendGrouping::Day;
    body += std::string("<h2>Skill over time</h2>") +
            SkillTrendSvg(content.trend, nick + (daily ? ", per day" : ", per session"));
    // Converted to UTF-8 but not escaped, because Page escapes the title.
    return Page(Latin1ToUtf8(nick).str(), body);
}

std::string VersusPage(const VersusPageContent& content, const PageForm& form)
{
    const CString& winner = content.weapons.winner.value_or(CString());
    const CString& loser = content.weapons.loser.value_or(CString());
    // Both names link to their player pages, and the link in the note below swaps them to show the
    // same pair from the loser's side.
    std::string body = "<h1><a href=\"" + Html(PlayerLink(winner, form)) + "\">" + Html(winner) +
                       "</a> against <a href=\"" + Html(PlayerLink(loser, form)) + "\">" +
                       Html(loser) + "</a></h1>" + MatchNote(content.typedWinner, winner) +
                       MatchNote(content.typedLoser, loser) + "<p class=\"note\">" +
                       RangeNote(form) + " Seen from " + Html(winner) + "; <a href=\"" +
                       Html(VersusLink(loser, winner, form)) + "\">seen from " + Html(loser) +
                       "</a>.</p>" + RangeForm(form, false);
    body += "<h2>Weapons</h2>" + WeaponTable(content.weapons.view);
    return Page(Latin1ToUtf8(winner).str() + " against " + Latin1ToUtf8(loser).str(), body);
}

// Both texts are plain and are escaped here, so a message may quote what the visitor typed.
std::string ErrorPage(const std::string& title, const std::string& message)
{
    return Page(title, "<h1>" + Html(title) + "</h1><p class=\"error\">" + Html(message) +
                           "</p><p><a href=\"/\">The ranking of all players</a></p>");
}
