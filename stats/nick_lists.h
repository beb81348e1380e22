// The nickname lists: every nickname that killed somebody else (the winners), and
// every nickname killed by somebody else or, with the winner filter on, by the
// chosen winner (the losers). Suicides alone put nobody into a list.
#pragma once

#include <optional>
#include <vector>

#include "db/kill_db.h"
#include "stats/statistics_filter.h"
#include "stats/statistics_reporter.h"

// Each list in the database's ascending order, every nickname once; a failed
// statement gives an empty list.
std::vector<CString> ReadWinnerNicks(CKillDb& db, const StatisticsFilter& filter);
// Victims of filter.winner when filter.byWinner, else of anybody.
std::vector<CString> ReadLoserNicks(CKillDb& db, const StatisticsFilter& filter);

// The nickname a statistics run takes for a typed winner or loser: the list's entry
// when one is equal to the text, else the first entry that begins with it, else the
// text as typed. The loser list is the one of the filter's winner (when filtered by
// winner).
CString ResolveWinnerNick(CKillDb& db, const StatisticsFilter& filter, const CString& typed);
CString ResolveLoserNick(CKillDb& db, const StatisticsFilter& filter, const CString& typed);

// Whether a typed nickname is taken by any kill of all time, on either side, as the
// lists would take it (an equal entry or one that begins with it). Suicides alone
// make nobody a player here, as in the lists.
bool NamesAPlayer(CKillDb& db, const CString& typed);

// A refill of the lists after something changed that can alter them. The previous
// choices are the entries selected before the refill (none: nothing was selected).
struct NickListsRequest {
    bool refreshWinners = true;
    std::optional<CString> previousWinner;
    std::optional<CString> previousLoser;
    // Chosen in the winner list while no winner was chosen before.
    CString defaultNick;
};

struct NickLists {
    std::vector<CString> winners;  // only when refreshed
    int selectedWinner = -1;
    std::vector<CString> losers;
    int selectedLoser = -1;
    // The winner whose victims the loser list holds (with the winner filter on).
    CString winner;
};

// Reads the winner list (when asked) and then the loser list, choosing in each the
// entry the user had, else the default nickname (winners only), else the first. The
// filter gives the time range and whether the loser list is narrowed to the winner's
// victims; its nicknames are not used. Two steps of progress: 0 of 2 at the start.
NickLists RefreshNickLists(CKillDb& db, const StatisticsFilter& filter,
                           const NickListsRequest& request, StatisticsReporter& reporter);
