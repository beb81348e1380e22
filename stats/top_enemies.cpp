/*
 * Fetches the enemies one by one, keeping and reporting each as a row; a stop request ends the
 * fetching but keeps the rows so far.
 */
#include "stats/top_enemies.h"

#include <cstdlib>

#include "db/kill_statements.h"
#include "stats/skill_colour.h"

EnemyView ComputeTopEnemies(CKillDb& db, const StatisticsFilter& filter,
                            StatisticsReporter& reporter)
{
    EnemyView view;
    reporter.SetRange(0, 1);
    reporter.SetCaption("Searching top enemies");
    // TimeRangeDays may run a statement of its own; as an argument it is done, its cursor closed,
    // before this one executes.
    if (db.Execute(TopEnemiesStatement(db.Dialect(), filter.winner, TimeRangeClause(filter),
                                       TimeRangeDays(db, filter)))) {
        while (db.Fetch()) {
            if (reporter.StopRequested()) {
                view.stopped = true;
                break;
            }
            EnemyRow row;
            row.enemy = db.GetColumn(1);
            row.kills = db.GetColumn(2);
            row.deaths = db.GetColumn(3);
            row.skill = FormatString("%.2f", std::atof(db.GetColumn(4)));
            // Taken from the rounded text: 50.996 shows as 51.00 and is orange, not red.
            row.colour = SkillColour(SkillFromText(row.skill));
            view.rows.push_back(row);
            reporter.EnemyRowDone(static_cast<int>(view.rows.size()) - 1, row);
        }
    }
    db.CloseCursor();
    return view;
}
