/*
 * Draws a trend as one SVG string, appended from back to front because later elements cover
 * earlier ones: background, title and grid, then bars and a skill dot for each point, and at last
 * the skill line and the legend. YOf maps both scales onto the same plot height, counts up to the
 * highest one on the left and skill up to 100 on the right. Text and grid take their colours from
 * the style sheet, the series from the constants here.
 */
#include "web/svg_chart.h"

#include <algorithm>

#include "report/statistics_answers.h"
#include "web/html_text.h"

namespace {

// The drawing area inside the picture, leaving room for the axes' labels.
constexpr int kWidth = 800, kHeight = 320;
constexpr int kLeft = 48, kRight = 48, kTop = 36, kBottom = 56;
// The plot is 800 - 48 - 48 = 704 wide and 320 - 36 - 56 = 228 high, so it spans x from 48 to 752
// and y from 36 to 264.
constexpr int kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;

// The window's chart colours.
constexpr const char* kKillsColour = "#80ff60";
constexpr const char* kDeathsColour = "#ff8080";
constexpr const char* kSkillColour = "#ffff60";

std::string Number(double value)
{
    return FormatString("%.1f", value).str();
}

// Y of a value on an axis from 0 at the bottom to `top` at the top.
double YOf(double value, double top)
{
    // SVG's y grows downwards, so the share is taken off the bottom edge: with a top of 8, the
    // value 2 lies at 264 - 57 = 207. A top of 0 puts the value on the bottom line instead of
    // dividing by zero.
    return kTop + kPlotHeight - (top > 0 ? value / top : 0) * kPlotHeight;
}

// The text is inserted as it is, so the caller must have escaped it.
std::string Text(double x, double y, const char* anchor, const std::string& escaped,
                 const char* cssClass = "axis")
{
    return "<text class=\"" + std::string(cssClass) + "\" x=\"" + Number(x) + "\" y=\"" +
           Number(y) + "\" text-anchor=\"" + anchor + "\">" + escaped + "</text>";
}

}  // namespace

std::string SkillTrendSvg(const SkillTrend& trend, const CString& title)
{
    const size_t count = trend.points.size();
    // Starting from 1 keeps the count scale above zero when there are no points or only zeros.
    int most = 1;
    for (const SkillTrendPoint& point : trend.points)
        most = std::max({most, point.kills, point.deaths});
    std::string svg = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      std::to_string(kWidth) + " " + std::to_string(kHeight) +
                      "\" role=\"img\" aria-label=\"" + Html(title) + "\">";
    svg += "<rect class=\"chart-back\" width=\"100%\" height=\"100%\"/>";
    svg += Text(kWidth / 2.0, 22, "middle", Html(title), "chart-title");
    // Axes: counts on the left, skill in percent on the right, five steps each.
    for (int step = 0; step <= 4; ++step) {
        const double y = YOf(step, 4);
        svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" +
               Number(kLeft + kPlotWidth) + "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) +
               "\"/>";
        // Integer division rounds the labels down: a highest count of 10 gives 0, 2, 5, 7 and 10.
        svg += Text(kLeft - 6, y + 4, "end", std::to_string(most * step / 4));
        svg += Text(kLeft + kPlotWidth + 6, y + 4, "start", std::to_string(step * 25) + "%");
    }
    // Returning here leaves an empty chart with its axes and keeps a zero count away from the
    // division below.
    if (count == 0) {
        svg += Text(kWidth / 2.0, kTop + kPlotHeight / 2.0, "middle", "No kills in the range.");
        return svg + "</svg>";
    }
    const double slot = static_cast<double>(kPlotWidth) / count;
    // The two bars meet in the middle of the slot and fill 70 percent of it: 10 points give slots
    // of 70.4 and bars of 24.6. From 247 points on, the minimum width of 1 applies.
    const double bar = std::max(1.0, slot * 0.35);
    std::string line;
    // Every label would overlap on a long range: at most six are written.
    const size_t labelEvery = (count + 5) / 6;
    for (size_t i = 0; i < count; ++i) {
        const SkillTrendPoint& point = trend.points[i];
        const double x = kLeft + slot * i;
        const std::string moment = TrendPointMoment(point, trend.grouping).str();
        svg += "<g class=\"point\"><title>" + Html(moment) + ": kills " +
               std::to_string(point.kills) + ", deaths " + std::to_string(point.deaths) +
               ", skill " + point.SkillText().str() + " %</title>";
        svg += "<rect fill=\"" + std::string(kKillsColour) + "\" x=\"" +
               Number(x + slot / 2 - bar) + "\" y=\"" + Number(YOf(point.kills, most)) +
               "\" width=\"" + Number(bar) + "\" height=\"" +
               Number(kTop + kPlotHeight - YOf(point.kills, most)) + "\"/>";
        svg += "<rect fill=\"" + std::string(kDeathsColour) + "\" x=\"" + Number(x + slot / 2) +
               "\" y=\"" + Number(YOf(point.deaths, most)) + "\" width=\"" + Number(bar) +
               "\" height=\"" + Number(kTop + kPlotHeight - YOf(point.deaths, most)) + "\"/>";
        svg += "<circle fill=\"" + std::string(kSkillColour) + "\" cx=\"" + Number(x + slot / 2) +
               "\" cy=\"" + Number(YOf(point.Skill(), 100)) + "\" r=\"3\"/></g>";
        // The same place as the dot's; collected here but drawn after the loop, so that the line
        // lies over all the bars.
        line += (i ? " " : "") + Number(x + slot / 2) + "," + Number(YOf(point.Skill(), 100));
        // labelEvery is rounded up: 13 points give 18 / 6 = 3, so the points 0, 3, 6, 9 and 12 get
        // a label.
        if (i % labelEvery == 0)
            svg += Text(x + slot / 2, kTop + kPlotHeight + 18, "middle", Html(moment));
    }
    svg += "<polyline fill=\"none\" stroke=\"" + std::string(kSkillColour) +
           "\" stroke-width=\"2\" points=\"" + line + "\"/>";
    // The legend.
    const double legendY = kHeight - 12;
    const std::pair<const char*, const char*> legend[] = {
        {kKillsColour, "Kills"}, {kDeathsColour, "Deaths"}, {kSkillColour, "Skill"}};
    for (int i = 0; i < 3; ++i) {
        const double x = kLeft + i * 110;
        svg += "<rect fill=\"" + std::string(legend[i].first) + "\" x=\"" + Number(x) + "\" y=\"" +
               Number(legendY - 10) + "\" width=\"12\" height=\"12\"/>";
        svg += Text(x + 18, legendY, "start", legend[i].second);
    }
    return svg + "</svg>";
}
