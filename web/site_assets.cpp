/*
 * Builds the style sheet, the sorting script and the icon in memory and hands them out by URL
 * path. The sheet is put together once, on the first lookup, from a fixed text and one generated
 * class per row colour. StyleSheet and ColourClass both spell colours through Hex, so a page's
 * class name and the sheet's rule agree. The script keeps its state in the page alone: aria-sort
 * on a column head records the order, and the sheet draws the arrow from it.
 */
#include "web/site_assets.h"

#include <cstdio>
#include <map>
#include <set>

#include "stats/skill_colour.h"
#include "stats/weapon_stats.h"

namespace {

// The chart rules belong to the picture that SkillTrendSvg draws: its grid lines carry no stroke
// of their own and would be invisible without the .grid rule, and its texts would be black on
// black. The arrow of a sorted head is the same for both directions.
constexpr const char* kBaseStyle = R"css(
:root { color-scheme: dark; }
body { margin: 0; background: #101418; color: #e8e8e8;
       font: 15px/1.4 "DejaVu Sans", system-ui, sans-serif; }
header { background: #1c232b; padding: .6em 1em; display: flex; flex-wrap: wrap;
         gap: .5em 1.5em; align-items: baseline; }
header a.home { color: #fff; font-weight: bold; font-size: 1.2em; text-decoration: none; }
main { max-width: 64em; margin: 0 auto; padding: .5em 1em 2em; }
h1 { font-size: 1.4em; margin: .6em 0 .2em; }
h2 { font-size: 1.15em; margin: 1.4em 0 .4em; }
a { color: #8cc8ff; }
p.note { color: #b8b8b8; margin: .2em 0 .8em; }
p.error { color: #ff8080; }
form.range { display: flex; flex-wrap: wrap; gap: .5em 1em; align-items: end; margin: .6em 0; }
form.range label { display: flex; flex-direction: column; font-size: .85em; color: #b8b8b8; }
form.range input { font: inherit; padding: .25em .4em; width: 11em; background: #0b0e11;
                   color: #e8e8e8; border: 1px solid #3a4450; border-radius: 3px; }
form.range input.count { width: 5em; }
form.range button { font: inherit; padding: .3em 1em; }
.table-wrap { overflow-x: auto; }
table { border-collapse: collapse; min-width: 100%; background: #000; }
th, td { padding: .25em .7em; white-space: nowrap; }
th { background: #1c232b; text-align: left; }
th a { color: #e8e8e8; text-decoration: none; }
th[aria-sort] a::after { content: " \25BE"; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; }
tbody tr:nth-child(even) { background: #0d1115; }
tfoot td { border-top: 1px solid #3a4450; font-weight: bold; }
td a { color: inherit; }
svg.chart { width: 100%; height: auto; max-width: 800px; display: block; }
svg.chart .chart-back { fill: #000; }
svg.chart .grid { stroke: #333; }
svg.chart text { fill: #e8e8e8; font-size: 12px; font-family: "DejaVu Sans", sans-serif; }
svg.chart .chart-title { font-size: 14px; }
@media (max-width: 40em) {
  body { font-size: 14px; }
  th, td { padding: .2em .4em; }
  main { padding: .3em .5em 1.5em; }
}
)css";

// Sorts a table in place when a column head is clicked; without the script the heads
// are links that ask the server for the other order.
constexpr const char* kSortScript = R"js("use strict";
document.querySelectorAll("table.sortable").forEach(function (table) {
  var heads = table.tHead.rows[0].cells;
  Array.prototype.forEach.call(heads, function (head, column) {
    var link = head.querySelector("a");
    if (!link) return;
    link.addEventListener("click", function (event) {
      event.preventDefault();
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      var numeric = head.classList.contains("number");
      var value = function (row) {
        var cell = row.cells[column];
        var text = cell.getAttribute("data-value") || cell.textContent;
        return numeric ? parseFloat(text) || 0 : text.toLowerCase();
      };
      // Numbers highest first, names from A; a second click turns the order round.
      var first = numeric ? "descending" : "ascending";
      var now = head.getAttribute("aria-sort") === first
                    ? (numeric ? "ascending" : "descending") : first;
      rows.sort(function (a, b) {
        var x = value(a), y = value(b);
        var order = x < y ? -1 : x > y ? 1 : 0;
        return now === "descending" ? -order : order;
      });
      Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", now);
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
});
)js";

// The colour holds red in its lowest byte while CSS wants red first, so the bytes are taken from
// the bottom up: 0x0080FF gives "ff8000". Each part is masked to one byte, so six digits and the
// NUL fit the buffer.
std::string Hex(unsigned colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return text;
}

// The base style and a class for every colour the statistics give rows.
std::string StyleSheet()
{
    // A set, so that a colour shared by several skills is written only once. The loop takes the
    // whole values from -100 to 100, 201 in all; a colour outside this set gets a class name from
    // ColourClass but no rule in the sheet.
    std::set<unsigned> colours = {kNoValuesColour, kUnfilteredColour};
    for (int skill = -100; skill <= 100; ++skill) colours.insert(SkillColour(skill));
    std::string css = kBaseStyle;
    for (unsigned colour : colours)
        css += "." + ColourClass(colour) + " { color: #" + Hex(colour) + "; }\n";
    return css;
}

// The tab's icon: a crosshair in the header's colours, sharp at 16 px.
constexpr const char* kFavicon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<rect width="16" height="16" rx="3" fill="#1c232b"/>
<circle cx="8" cy="8" r="4.5" fill="none" stroke="#8cc8ff" stroke-width="1.5"/>
<path d="M8 1.5v4M8 10.5v4M1.5 8h4M10.5 8h4" stroke="#ffc460" stroke-width="1.5"/>
</svg>
)svg";

}  // namespace

// The leading letter is needed because a CSS class selector can't begin with a digit: red,
// 0x0000FF, gives "cff0000", and black gives "c000000".
std::string ColourClass(unsigned colour)
{
    return "c" + Hex(colour);
}

// The map is built by the first call and never changed, so the returned pointer stays valid while
// the program runs, and the caller must not free it. Paths match exactly: "/style.css/" gives
// null.
const SiteAsset* FindSiteAsset(const std::string& path)
{
    static const std::map<std::string, SiteAsset> assets = {
        {"/style.css", {"text/css; charset=utf-8", StyleSheet()}},
        {"/sort.js", {"text/javascript; charset=utf-8", kSortScript}},
        {"/favicon.svg", {"image/svg+xml", kFavicon}},
    };
    const auto found = assets.find(path);
    return found == assets.end() ? nullptr : &found->second;
}
