// The main window: weapon statistics or top enemies for a chosen winner, loser
// and time range, with the buttons for import, demo replay and options.
//
// Its operations are spread over the folders of their subsystems:
//   ui/fragora_dlg.cpp             opening, handlers, busy/idle, worker threads
//   ui/fragora_dlg_statistics.cpp  FillNickLists, FillWeaponList, ClearWeaponStats,
//                                  ComputeStatistics, ResolveNickname: the window's
//                                  view of the statistics core in stats/
//   ui/fragora_dlg_import.cpp      ImportKillLogs, the window over the import run, and
//                                  the import it starts by itself
//   ui/first_start_check.cpp    RunFirstStartCheck
//   ui/side_dialogs_launch.cpp  OnOptions, OnReplay, OnHelpRequest
//   ui/list_actions.cpp         the lists' context menus: copy, CSV export
//   ui/skill_chart.cpp          the skill chart (F2, "Skill over time...")
//
// Threads: handlers run on the user-interface thread and start at most one
// worker chain at a time; workers reach the controls only through the controls'
// methods, which run on the user-interface thread. While any worker thread
// lives the window stays open, so the window, its controls and theKillDb
// outlive every worker: closing it then (after agreeing to abort an import)
// closes it once the chain has ended.
#pragma once

#include <atomic>
#include <memory>

#include "export/table_text.h"
#include "platform/folder_watch.h"
#include "platform/local_time.h"
#include "platform/shell_execute.h"
#include "platform/window/controls.h"
#include "platform/window/fonts_icons.h"
#include "settings/settings.h"
#include "stats/statistics_filter.h"
#include "ui/program_dialog.h"
#include "ui/sort_list_ctrl.h"
#include "ui/text_progress_ctrl.h"

// Control ids of the main window's template.
enum MainWindowControl : int {
    IDC_IMPORT = 3,
    IDC_REPLAY = 5,
    IDC_OPTIONS = 6,
    IDC_PROGRESS = 1000,
    IDC_WINNER = 1001,
    IDC_WEAPONS = 1002,
    IDC_FILTER_WINNER = 1003,
    IDC_TOTAL = 1004,
    IDC_FILTER_TIME = 1005,
    IDC_FILTER_LOSER = 1006,
    IDC_TIME_FROM = 1007,
    IDC_TIME_TO = 1008,
    IDC_LOSER = 1009,
    IDC_ENEMIES = 1017,
    IDC_MODE_WEAPONS = 1018,
    IDC_TIME_TO_LABEL = 1019,
    IDC_MODE_ENEMIES = 1021,
};

// Commands of the lists' context menus and of the window's keys.
enum MainWindowCommand : int {
    ID_LIST_COPY = 32771,
    ID_LIST_COPY_ALL = 32772,
    ID_LIST_EXPORT_CSV = 32773,
    ID_SKILL_CHART = 32774,
    ID_LIST_COLOURS = 32775,
    // "Sort by" a list's column: this id plus the column's number.
    ID_LIST_SORT_FIRST = 32780,
};

enum class NickCombo { Winner, Loser };

// The thread procedures of the worker chains. Each reaches the main window
// through the application's main-window pointer, runs one operation on it and
// returns 0; the argument (the window's handle) is not used. Start them with
// CFragoraDlg::StartWorker.
unsigned ImportThreadProc(void* handle);      // ImportKillLogs()
unsigned StatisticsThreadProc(void* handle);  // ComputeStatistics()
unsigned LoserListThreadProc(void* handle);   // FillNickLists(FALSE)
unsigned NickListsThreadProc(void* handle);   // FillNickLists(TRUE)
unsigned OpeningThreadProc(void* handle);     // OpenDatabaseViews()
unsigned SkillChartThreadProc(void* handle);  // ComputeSkillChart()
unsigned RenameThreadProc(void* handle);      // RenameNick()

// The time range the window opens with, for the local day of `now`: from 00:00:00
// of the day 31 days (2678400 s) before `to`, to 23:59:59 of today.
void InitialTimeRange(CTime now, CTime& from, CTime& to);

class CFragoraDlg : public CProgramDialog {
public:
    CFragoraDlg();

    // The busy/idle switch: FALSE disables the thirteen filter and command controls,
    // TRUE enables each one whose condition holds.
    void EnableControls(BOOL enable);
    // Starts the data source registration tool; above 32 when it started.
    // `tool` (optional) lets the caller wait for the tool's end.
    intptr_t RegisterDataSource(LaunchedProcess* tool = nullptr);
    // True when the user data source "Fragora" may be pointed at this folder's
    // database: it is missing, already leads here or to a file that is gone, or
    // the user agrees to re-point it.
    bool DataSourceMayLeadHere();

    void LoadSettings();
    // FALSE when the settings file could not be written; it then holds what it held.
    BOOL SaveSettings();
    void RunFirstStartCheck();

    // The nickname rename as a run of the window: on a worker, with the
    // progress caption, followed by fresh nickname lists and statistics. FALSE
    // (and nothing done) while another run is under way.
    bool StartNickRename(const CString& newNick, const CString& oldNick);

    // Worker operations.
    void ImportKillLogs();
    void RenameNick();
    void FillNickLists(BOOL refreshWinners);
    void FillWeaponList();
    // The opening's work: a database of an older build brought up to date,
    // then the weapon list, the nickname lists and the first statistics.
    void OpenDatabaseViews();
    void ClearWeaponStats();
    void ComputeStatistics();
    // Computes the chart asked for by OnSkillChart and opens its window.
    void ComputeSkillChart();

    // The filter fields as the statistics core takes them, with the nicknames of the run.
    StatisticsFilter CurrentFilter(const CString& winner, const CString& loser) const;
    CString ResolveNickname(NickCombo combo);

    // Runs `procedure` on a new worker thread; callable from any thread. The
    // caller has made the window busy; the chain makes it idle again. Should no
    // thread start, the window is made idle here.
    void StartWorker(unsigned (*procedure)(void*));

    // True while no worker chain runs: the Quit button is enabled and every
    // worker thread has ended.
    bool IsIdle() const;

    // The automatic import: while the setting is on, a write of the game to its kill logs
    // starts the import when the window is idle and no side dialog is open, or else as soon
    // as it is. Called again whenever the settings change.
    void WatchKillLogs();
    // Keeps the window from importing by itself while a side dialog is open.
    class SideDialogOpen {
    public:
        explicit SideDialogOpen(CFragoraDlg& window) : m_window(window) { ++window.m_nSideDialogs; }
        ~SideDialogOpen();
        SideDialogOpen(const SideDialogOpen&) = delete;
        SideDialogOpen& operator=(const SideDialogOpen&) = delete;

    private:
        CFragoraDlg& m_window;
    };
    // Worker threads alive now.
    int RunningWorkers() const { return m_nWorkers; }

    Settings m_settings;
    std::atomic<bool> m_bAbort{false};
    // Where a run's end puts the focus when no control of the window has it.
    CWnd* m_pFocusAfter = nullptr;
    CComboBox m_cbWinner;
    CComboBox m_cbLoser;
    CTime m_timeFrom;
    CTime m_timeTo;
    CTextProgressCtrl m_progress;
    CSortListCtrl m_listWeapons;
    CSortListCtrl m_listTotal;
    CSortListCtrl m_listEnemies;
    BOOL m_bFilterWinner = FALSE;
    BOOL m_bFilterLoser = FALSE;
    BOOL m_bFilterTime = FALSE;
    HICON m_hIcon = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The main window is no dialog to cancel: Escape closes popups and side
    // dialogs only, and never the window (Quit, the close box and Ctrl+Q do).
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(int id) override;
    LRESULT OnNotify(int id, int code) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    // Handlers.
    void OnImport();
    void OnWinnerCheck();
    void OnWinnerSelected();
    void OnTimeCheck();
    void OnFromChanged();
    void OnToChanged();
    void OnLoserChanged();
    void OnModeChanged();
    void OnEnemyDblClk();
    void OnOptions();
    void OnReplay();
    void OnHelpRequest();

    // The lists' actions. Each returns FALSE when `source` is none of the three
    // lists, so the message goes on to the widget.
    BOOL OnListContextMenu(CWnd* source, LPARAM screenPoint);
    BOOL OnListCopy(CWnd* source);
    // The view a list belongs to as a table of the texts shown.
    TextTable ViewTable(const CSortListCtrl& list, bool selectedOnly) const;
    // What a list's row colours mean, for its tooltip and its menu.
    CString ColourLegend(const CSortListCtrl& list) const;
    void CopyView(CSortListCtrl& list, bool selectedOnly);
    void ExportView(CSortListCtrl& list);

    // What the next skill chart shows beside the chosen players: one weapon, or
    // the player against one enemy (empty: all weapons, the filters' players).
    struct ChartSubject {
        CString weapon;
        CString enemy;
    };
    // Starts the chart's worker when idle and a player is chosen.
    void OnSkillChart(const ChartSubject& subject);
    // The chart's subject for the row of `list` at the menu's point; for
    // kKeyboardMenuPoint the selected row.
    ChartSubject SubjectAt(const CSortListCtrl& list, LPARAM screenPoint) const;

    // Ends the window once the chain that is ending has let go of it.
    void CloseWhenIdle();
    // Ends the window, keeping what it shows for the next start.
    void CloseKeepingTheView();
    // The view kept at the last close, shown again; and kept anew at the close.
    void RestoreLastView();
    void KeepLastView();
    // The time filter's quick ranges, offered by the pickers' and the "Time" box's menu.
    BOOL OnTimeContextMenu(CWnd* source);

    // Statistics branches of ComputeStatistics.
    void ComputeWeaponStatistics(const StatisticsFilter& filter);
    void ComputeTopEnemies(const StatisticsFilter& filter);

    // The caption a run or action ends with, said to screen readers as well: the
    // stages' captions on the way are for the eye only.
    void ShowStatus(const CString& status);

    void InitPickers();
    void InitProgress();
    void InitLists();
    BOOL ConnectDatabase();
    // The database file in the program's folder, as a Linux path.
    CString DatabasePath() const;
    // Disables the controls, sets the focus target (nullptr: unchanged), starts the worker.
    void StartRun(CWnd* focusAfter, unsigned (*procedure)(void*));
    void OnPickerChanged(int pickerId);
    bool WeaponStatsShown() const;
    CButton& Button(int id) const;
    // The thread body around every procedure: counts the living worker threads.
    static unsigned RunWorker(void* start);
    // A write to the kill logs: an import now, or once the window is free.
    void OnKillLogsChanged();
    // Starts the import that waits for the window, when nothing else runs but
    // `runningWorkers` threads (the one that calls it, at its end).
    void StartWaitingImport(int runningWorkers);

    std::atomic<int> m_nWorkers{0};
    // Set when the user closed the window while busy and wants it closed once the
    // running chain has ended.
    std::atomic<bool> m_bCloseWhenIdle{false};
    // What the last import did, for the caption at the end of the run it hands on
    // to; written and read by that chain's workers one after the other.
    CString m_strRunSummary;
    // The players of the last view, chosen again by the opening's nickname lists.
    CString m_strRestoreWinner;
    CString m_strRestoreLoser;
    bool m_bViewRestored = false;  // the view came back and is kept at the close
    bool m_bOpened = false;        // the opening's first run has ended
    std::unique_ptr<CFolderWatch> m_killLogWatch;
    std::atomic<bool> m_bImportWaiting{false};  // a write came while the window was busy
    int m_nSideDialogs = 0;
    // The running import was started by the window itself (its captions say so).
    std::atomic<bool> m_bAutomaticImport{false};
    ChartSubject m_chartSubject;   // written before the chart's worker starts, read by it
    // The rename a RenameThreadProc carries out; written before it starts.
    CString m_strRenameNew;
    CString m_strRenameOld;
};
