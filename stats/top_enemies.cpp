#include <cstdlib>

#include "db/kill_db.h"
#include "db/kill_statements.h"
#include "platform/window/ui_thread.h"
#include "stats/skill_colour.h"
#include "ui/fragora_dlg.h"

namespace {

enum EnemyColumn : int { kEnemy = 0, kKills = 1, kDeaths = 2, kSkill = 3 };

}  // namespace

void CFragoraDlg::ComputeTopEnemies(const CString& winner)
{
    m_listEnemies.DeleteAllItems();
    m_progress.SetRange(0, 1);
    m_progress.SetWindowText("Searching top enemies");

    // Rows stay in the statement's order: strongest enemy first.
    if (theKillDb.Execute(TopEnemiesStatement(theKillDb.Dialect(), winner, TimeRangeClause()))) {
        for (int i = 0; theKillDb.Fetch(); ++i) {
            const CString enemy = theKillDb.GetColumn(1);
            const CString won = theKillDb.GetColumn(2);
            const CString lost = theKillDb.GetColumn(3);
            const double skill = std::atof(theKillDb.GetColumn(4));
            // One step on the user-interface thread, so that a header click
            // cannot move the new row before its cells are written.
            RunOnUiThread([&] {
                const int row = m_listEnemies.InsertItem(i, enemy);
                m_listEnemies.SetItemText(row, kKills, won);
                m_listEnemies.SetItemText(row, kDeaths, lost);
                m_listEnemies.SetItemText(row, kSkill, FormatString("%.2f", skill));
            });
        }
    }
    theKillDb.CloseCursor();

    RunOnUiThread([&] {
        for (int row = 0; row < m_listEnemies.GetItemCount(); ++row) {
            const int skill = SkillFromText(m_listEnemies.GetItemText(row, kSkill));
            m_listEnemies.SetItemData(row, SkillColour(skill));
        }
    });
    m_listEnemies.SetColumnWidth(kSkill, LVSCW_AUTOSIZE_USEHEADER);
}
