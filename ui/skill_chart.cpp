// The skill chart: the chosen player's kills, deaths and skill per session or
// day over the window's time range, computed on a worker like every other run
// and shown in a window of its own beside the main window.
#include "db/kill_db.h"
#include "platform/local_time.h"
#include "platform/window/chart_window.h"
#include "platform/window/message_box.h"
#include "platform/window/ui_thread.h"
#include "stats/skill_trend.h"
#include "ui/export_file.h"
#include "ui/fragora_dlg.h"
#include "ui/globals.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kKillsColour = RGB(128, 255, 96);
constexpr COLORREF kDeathsColour = RGB(255, 128, 128);
constexpr COLORREF kSkillColour = RGB(255, 255, 96);

// Weapon list column 0 and enemy list column 0 name the row's weapon and enemy.
constexpr int kNameColumn = 0;

CString RangeText(BOOL filterTime, const CTime& from, const CTime& to)
{
    if (!filterTime) return "all time";
    return from.Format("%d.%m.%Y %H:%M") + " to " + to.Format("%d.%m.%Y %H:%M");
}

CString PointTooltip(const SkillTrendPoint& point, TrendGrouping grouping)
{
    return TrendPointLabel(point, grouping) +
           FormatString("\nKills %d, deaths %d\nSkill ", point.kills, point.deaths) +
           point.SkillText() + " %";
}

TrendChart ChartOf(const SkillTrend& trend, const SkillTrendQuery& query, const CString& range)
{
    TrendChart chart;
    CString who = query.player;
    if (query.opponent) who += " against " + *query.opponent;
    if (query.weapon) who += " with " + *query.weapon;
    chart.windowTitle = "Skill over time - " + who;
    chart.title =
        who + ", " + range + (trend.grouping == TrendGrouping::Day ? ", per day" : ", per session");
    chart.emptyText = "No kills in the range.";
    chart.countAxisTitle =
        trend.grouping == TrendGrouping::Day ? "Kills per day" : "Kills per session";
    chart.lineName = "Skill";
    chart.pointHeading = trend.grouping == TrendGrouping::Day ? "Day" : "Session";
    chart.lineColour = kSkillColour;
    TrendChart::Bars kills{"Kills", kKillsColour, {}};
    TrendChart::Bars deaths{"Deaths", kDeathsColour, {}};
    for (const SkillTrendPoint& point : trend.points) {
        chart.labels.push_back(TrendPointLabel(point, trend.grouping));
        chart.tooltips.push_back(PointTooltip(point, trend.grouping));
        kills.values.push_back(point.kills);
        deaths.values.push_back(point.deaths);
        chart.line.push_back(point.Skill());
    }
    chart.bars = {kills, deaths};
    chart.faceName = g_strDialogFace;
    chart.pointSize = 10;
    chart.background = kFragoraBlue;
    chart.text = kWhite;
    const CString pngName =
        ExportFileName("skill", query.player, query.opponent.value_or(CString()), "png");
    chart.savePicture = [pngName](std::string_view png) {
        SaveExportFile("Export as PNG", pngName, "PNG pictures (*.png)", "png", png);
    };
    return chart;
}

}  // namespace

CFragoraDlg::ChartSubject CFragoraDlg::SubjectAt(const CSortListCtrl& list,
                                                 LPARAM screenPoint) const
{
    ChartSubject subject;
    int row = -1;
    if (screenPoint == kKeyboardMenuPoint) {
        row = list.GetNextItem(-1, LVNI_SELECTED);
    } else {
        row = list.HitTestScreen(
            {static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))});
    }
    if (row < 0) return subject;
    if (&list == &m_listWeapons) subject.weapon = list.GetItemText(row, kNameColumn);
    if (&list == &m_listEnemies) subject.enemy = list.GetItemText(row, kNameColumn);
    return subject;
}

void CFragoraDlg::OnSkillChart(const ChartSubject& subject)
{
    if (!IsIdle()) return;
    UpdateData(TRUE);
    if (!m_bFilterWinner) {
        AfxMessageBox(
            "The skill chart shows the skill of one player: tick \"Winner\" and "
            "choose a nickname.",
            MB_ICONINFORMATION);
        return;
    }
    m_chartSubject = subject;
    EnableControls(FALSE);
    StartWorker(SkillChartThreadProc);
}

void CFragoraDlg::ComputeSkillChart()
{
    // What the run needs from the window is read, and what it shows is shown,
    // in one step on the user-interface thread each: every step makes the
    // worker wait for that thread, which may be busy or asleep.
    CString caption;
    SkillTrendQuery query;
    RunOnUiThread([&] {
        caption = m_progress.GetWindowText();
        m_progress.SetWindowText("Calculating skill over time");
        // The same filter and nickname resolution as a statistics run.
        const CString winner = ResolveNickname(NickCombo::Winner);
        const bool pair = m_chartSubject.enemy.IsEmpty() && m_bFilterLoser && WeaponStatsShown();
        const CString loser = pair ? ResolveNickname(NickCombo::Loser) : CString();
        const StatisticsFilter filter = CurrentFilter(winner, loser);
        query.player = filter.winner;
        if (!m_chartSubject.enemy.IsEmpty()) query.opponent = m_chartSubject.enemy;
        if (pair) query.opponent = filter.loser;
        if (!m_chartSubject.weapon.IsEmpty()) query.weapon = m_chartSubject.weapon;
        query.timeClause = TimeRangeClause(filter);
    });

    // A failed statement shows as an empty chart: there is nothing else to show.
    const SkillTrend trend = ComputeSkillTrend(theKillDb, query).value_or(SkillTrend{});
    const TrendChart chart = ChartOf(trend, query, RangeText(m_bFilterTime, m_timeFrom, m_timeTo));

    RunOnUiThread([&] {
        ShowTrendChart(this, chart);
        m_progress.SetWindowText(caption);
        EnableControls(TRUE);
    });
}
