#include "stats/nick_lists.h"

#include <optional>

#include "db/kill_statements.h"
#include "stats/filter_clauses.h"

namespace {

std::vector<CString> ReadNicks(CKillDb& db, const CString& sql)
{
    std::vector<CString> nicks;
    if (db.Execute(sql)) {
        while (db.Fetch()) nicks.emplace_back(db.GetColumn(1));
    }
    db.CloseCursor();
    return nicks;
}

// The lists come from the kept counts and, in a time range, from the kills of the
// one or two days it holds in part: a few hundred names, never the kills of the
// whole range. So a typed text is matched against the whole list, as the nickname
// boxes do.
std::optional<CString> FindNickIn(const std::vector<CString>& entries, const CString& typed)
{
    const int entry = ResolveNick(entries, typed);
    if (entry < 0) return std::nullopt;
    return entries[entry];
}

}  // namespace

std::vector<CString> ReadWinnerNicks(CKillDb& db, const StatisticsFilter& filter)
{
    return ReadNicks(
        db, WinnerListStatement(TimeRangeClause(filter), CString(), TimeRangeDays(filter)));
}

std::vector<CString> ReadLoserNicks(CKillDb& db, const StatisticsFilter& filter)
{
    const CString winnerClause =
        filter.byWinner ? NicknameClause(NicknameColumn::Winner, filter.winner) : CString();
    return ReadNicks(
        db, LoserListStatement(TimeRangeClause(filter), winnerClause, TimeRangeDays(db, filter)));
}

CString ResolveWinnerNick(CKillDb& db, const StatisticsFilter& filter, const CString& typed)
{
    return FindNickIn(ReadWinnerNicks(db, filter), typed).value_or(typed);
}

CString ResolveLoserNick(CKillDb& db, const StatisticsFilter& filter, const CString& typed)
{
    return FindNickIn(ReadLoserNicks(db, filter), typed).value_or(typed);
}

bool NamesAPlayer(CKillDb& db, const CString& typed)
{
    const StatisticsFilter allTime;
    return FindNickIn(ReadWinnerNicks(db, allTime), typed) ||
           FindNickIn(ReadLoserNicks(db, allTime), typed);
}

NickLists RefreshNickLists(CKillDb& db, const StatisticsFilter& filter,
                           const NickListsRequest& request, StatisticsReporter& reporter)
{
    NickLists lists;
    // A winner the list no longer holds still narrows the loser list.
    lists.winner = request.previousWinner.value_or(CString());
    reporter.SetPos(0);
    reporter.SetRange(0, 2);

    if (request.refreshWinners) {
        reporter.SetCaption("Searching winner nicks");
        lists.winners = ReadWinnerNicks(db, filter);
        // The default nickname stands in only while no winner was chosen yet.
        const bool useDefault = lists.winner.IsEmpty() && !request.defaultNick.IsEmpty();
        lists.selectedWinner =
            ReselectNick(lists.winners, useDefault ? request.defaultNick : lists.winner);
        if (lists.selectedWinner >= 0) lists.winner = lists.winners[lists.selectedWinner];
        reporter.WinnerNicksRead(lists.winners, lists.selectedWinner);
        reporter.StepIt();
    }

    reporter.SetCaption("Searching loser nicks");
    StatisticsFilter victimsOf = filter;
    victimsOf.winner = lists.winner;
    lists.losers = ReadLoserNicks(db, victimsOf);
    lists.selectedLoser = ReselectNick(lists.losers, request.previousLoser.value_or(CString()));
    reporter.LoserNicksRead(lists.losers, lists.selectedLoser);
    reporter.StepIt();
    return lists;
}
