// What a statistics computation shows while it works and how it is stopped. The
// main window puts it on its progress bar and fills its lists row by row; the
// command line shows progress on a terminal. Every call comes from the thread
// that runs the computation.
#pragma once

#include <vector>

#include "platform/text_string.h"

struct WeaponRow;
struct EnemyRow;

class StatisticsReporter {
public:
    virtual ~StatisticsReporter() = default;

    virtual void SetCaption(const CString& caption) { (void)caption; }
    virtual void SetPos(int position) { (void)position; }
    virtual void SetRange(int low, int high) { (void)low, (void)high; }
    virtual void StepIt() {}

    // The winner list and the entry chosen in it (-1: none), once it is read.
    virtual void WinnerNicksRead(const std::vector<CString>& nicks, int selected)
    {
        (void)nicks, (void)selected;
    }
    // Likewise the loser list.
    virtual void LoserNicksRead(const std::vector<CString>& nicks, int selected)
    {
        (void)nicks, (void)selected;
    }
    // A weapon's row as soon as all its values are computed.
    virtual void WeaponRowDone(const WeaponRow& row) { (void)row; }
    // An enemy's row at its place in the statement's order, as it is fetched.
    virtual void EnemyRowDone(int index, const EnemyRow& row) { (void)index, (void)row; }

    // Asked between two weapons and between two enemies; a computation that is
    // told to stop returns what it has and says so.
    virtual bool StopRequested() { return false; }
};
