#include "stats/nick_lists.h"

#include <functional>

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

bool IsAscii(const CString& text)
{
    for (char ch : text.str()) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

// An equal entry is looked up by the text itself, which the nickname indexes answer
// at once. The database folds only A-Z, so a text with other letters, or one that
// is no entry, is matched against the whole list as the nickname boxes do.
std::optional<CString> FindNickIn(CKillDb& db, const CString& typed, NicknameColumn column,
                                  const std::function<CString(const CString&)>& listStatement)
{
    if (!typed.IsEmpty() && IsAscii(typed)) {
        const std::vector<CString> equal =
            ReadNicks(db, listStatement(NicknameClause(column, typed)));
        if (!equal.empty()) return equal.front();
    }
    const std::vector<CString> entries = ReadNicks(db, listStatement(CString()));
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
        db, LoserListStatement(TimeRangeClause(filter), winnerClause, TimeRangeDays(filter)));
}

CString ResolveWinnerNick(CKillDb& db, const StatisticsFilter& filter, const CString& typed)
{
    const CString time = TimeRangeClause(filter);
    return FindNickIn(
               db, typed, NicknameColumn::Winner,
               [&](const CString& nickClause) { return WinnerListStatement(time, nickClause); })
        .value_or(typed);
}

CString ResolveLoserNick(CKillDb& db, const StatisticsFilter& filter, const CString& typed)
{
    const CString time = TimeRangeClause(filter);
    const CString winnerClause =
        filter.byWinner ? NicknameClause(NicknameColumn::Winner, filter.winner) : CString();
    return FindNickIn(db, typed, NicknameColumn::Loser,
                      [&](const CString& nickClause) {
                          return LoserListStatement(time, winnerClause + nickClause);
                      })
        .value_or(typed);
}

bool NamesAPlayer(CKillDb& db, const CString& typed)
{
    const CString allTime;
    return FindNickIn(db, typed, NicknameColumn::Winner,
                      [&](const CString& nickClause) {
                          return WinnerListStatement(allTime, nickClause);
                      }) ||
           FindNickIn(db, typed, NicknameColumn::Loser, [&](const CString& nickClause) {
               return LoserListStatement(allTime, nickClause);
           });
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
