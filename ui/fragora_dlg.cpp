#include "ui/fragora_dlg.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "db/connection_text.h"
#include "db/kill_db.h"
#include "platform/odbc_data_source.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/ui_thread.h"
#include "platform/windows_path.h"
#include "platform/worker_thread.h"
#include "settings/last_view.h"
#include "stats/last_session.h"
#include "stats/skill_colour.h"
#include "ui/globals.h"
#include "ui/update_nick_dlg.h"

namespace {

constexpr int kMainTemplate = 102;
constexpr int kProgramIcon = 128;

constexpr COLORREF kWhite = RGB(255, 255, 255);

constexpr time_t kInitialRangeSeconds = 2678400;  // 31 days

// Posted by the worker chain's end to a window that is to close then.
constexpr UINT WM_CLOSE_WHEN_IDLE = WM_USER + 200;

struct ColumnSpec {
    const char* heading;
    int format;
    int width;
};

// The weapon list's last two columns are hidden keys; the totals list takes the
// first five only.
constexpr ColumnSpec kWeaponColumns[] = {
    {"Weapon", LVCFMT_LEFT, 140},   {"Winner", LVCFMT_RIGHT, 80}, {"Loser", LVCFMT_RIGHT, 80},
    {"Suicides", LVCFMT_RIGHT, 80}, {"Skill", LVCFMT_RIGHT, 89},  {"", LVCFMT_LEFT, 0},
    {"", LVCFMT_LEFT, 0},
};
constexpr int kTotalColumnCount = 5;

constexpr ColumnSpec kEnemyColumns[] = {
    {"Enemy", LVCFMT_LEFT, 200},
    {"Kills", LVCFMT_RIGHT, 75},
    {"Deaths", LVCFMT_RIGHT, 75},
    {"Skill", LVCFMT_RIGHT, 104},
};

void InsertColumns(CListCtrl& list, std::span<const ColumnSpec> columns)
{
    int index = 0;
    for (const ColumnSpec& column : columns) {
        list.InsertColumn(index++, column.heading, column.format, column.width);
    }
}

CFragoraDlg& MainWindow()
{
    return *static_cast<CFragoraDlg*>(g_pMainWnd);
}

struct WorkerStart {
    unsigned (*procedure)(void*);
    void* handle;
    CFragoraDlg* window;
    std::atomic<int>* workers;
};

}  // namespace

// ---- thread procedures ----

unsigned ImportThreadProc(void*)
{
    MainWindow().ImportKillLogs();
    return 0;
}

unsigned StatisticsThreadProc(void*)
{
    MainWindow().ComputeStatistics();
    return 0;
}

unsigned LoserListThreadProc(void*)
{
    MainWindow().FillNickLists(FALSE);
    return 0;
}

unsigned NickListsThreadProc(void*)
{
    MainWindow().FillNickLists(TRUE);
    return 0;
}

unsigned OpeningThreadProc(void*)
{
    MainWindow().OpenDatabaseViews();
    return 0;
}

unsigned SkillChartThreadProc(void*)
{
    MainWindow().ComputeSkillChart();
    return 0;
}

unsigned RenameThreadProc(void*)
{
    MainWindow().RenameNick();
    return 0;
}

void InitialTimeRange(CTime now, CTime& from, CTime& to)
{
    // Built from calendar fields so that the C library decides on daylight saving:
    // a change within the range moves the start to 30 days before today.
    to = CTime(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59);
    const CTime before = to - kInitialRangeSeconds;
    from = CTime(before.GetYear(), before.GetMonth(), before.GetDay(), 0, 0, 0);
}

// ---- construction and data exchange ----

CFragoraDlg::CFragoraDlg() : CProgramDialog(kMainTemplate), m_hIcon(LoadIcon(kProgramIcon)) {}

void CFragoraDlg::DoDataExchange(CDataExchange* pDX)
{
    CProgramDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENEMIES, m_listEnemies);
    DDX_Control(pDX, IDC_WINNER, m_cbWinner);
    DDX_Control(pDX, IDC_LOSER, m_cbLoser);
    DDX_DateTimeCtrl(pDX, IDC_TIME_FROM, m_timeFrom);
    DDX_DateTimeCtrl(pDX, IDC_TIME_TO, m_timeTo);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_WEAPONS, m_listWeapons);
    DDX_Control(pDX, IDC_TOTAL, m_listTotal);
    DDX_Check(pDX, IDC_FILTER_WINNER, m_bFilterWinner);
    DDX_Check(pDX, IDC_FILTER_LOSER, m_bFilterLoser);
    DDX_Check(pDX, IDC_FILTER_TIME, m_bFilterTime);
}

// ---- opening ----

BOOL CFragoraDlg::OnInitDialog()
{
    CProgramDialog::OnInitDialog();
    SetWindowIcon(this, m_hIcon);
    InitPickers();
    InitProgress();
    InitLists();

    m_bFilterLoser = FALSE;
    m_bAbort = false;
    m_bFilterWinner = TRUE;
    InitialTimeRange(CTime::GetCurrentTime(), m_timeFrom, m_timeTo);
    m_pFocusAfter = &m_cbWinner;
    Button(IDC_MODE_WEAPONS).SetCheck(BST_CHECKED);
    AddAccelerator(VK_F2, ID_SKILL_CHART);
    AddAccelerator('Q', IDCANCEL, FCONTROL);

    LoadSettings();
    if (!ConnectDatabase()) {
        AfxMessageBox("Could not open the database file ''" + DatabasePath() +
                          "'' through the ODBC data source ''Fragora''. The file is not found "
                          "or cannot be opened.\n\nPlease read the troubleshooting section in "
                          "the Readme-file.",
                      MB_OK);
        if (DataSourceMayLeadHere()) RegisterDataSource();
        OnCancel();
        return TRUE;
    }
    if (m_settings.bFirstStart) {
        AfxMessageBox("Welcome to Fragora\n\nPress F1 if you need help.", MB_ICONINFORMATION);
    }
    RestoreLastView();
    UpdateData(FALSE);
    WatchKillLogs();
    EnableControls(FALSE);
    // Everything that reads the database runs on a worker, so the window paints at once.
    StartWorker(OpeningThreadProc);
    return TRUE;
}

void CFragoraDlg::RestoreLastView()
{
    const LastView view = ReadLastView(g_strProgramDir + "Fragora.INI", m_timeFrom, m_timeTo);
    m_strRestoreWinner = view.winner;
    m_bFilterLoser = view.byLoser;
    m_strRestoreLoser = view.loser;
    m_bFilterTime = view.byTime;
    if (view.byTime) {
        m_timeFrom = view.from;
        m_timeTo = view.to;
    }
    if (view.topEnemies) {
        Button(IDC_MODE_WEAPONS).SetCheck(BST_UNCHECKED);
        Button(IDC_MODE_ENEMIES).SetCheck(BST_CHECKED);
        m_listWeapons.ShowWindow(SW_HIDE);
        m_listTotal.ShowWindow(SW_HIDE);
        m_listEnemies.ShowWindow(SW_SHOW);
    }
    if (view.place) {
        WINDOWPLACEMENT placement;
        GetWindowPlacement(&placement);
        const CRect& now = placement.rcNormalPosition;
        placement.rcNormalPosition = CRect(view.place->left, view.place->top,
                                           view.place->left + now.Width(),
                                           view.place->top + view.place->height);
        SetWindowPlacement(&placement);
    }
    m_bViewRestored = true;
}

void CFragoraDlg::KeepLastView()
{
    if (!m_bViewRestored) return;
    UpdateData(TRUE);
    LastView view;
    view.winner = m_cbWinner.GetWindowText();
    view.byLoser = m_bFilterLoser;
    view.loser = m_cbLoser.GetWindowText();
    view.byTime = m_bFilterTime;
    view.from = m_timeFrom;
    view.to = m_timeTo;
    view.topEnemies = !WeaponStatsShown();
    WINDOWPLACEMENT placement;
    if (GetWindowPlacement(&placement)) {
        const CRect& rect = placement.rcNormalPosition;
        view.place = WindowPlace{rect.left, rect.top, rect.Height()};
    }
    // A view that cannot be kept costs only the next start's view.
    WriteLastView(view, g_strProgramDir + "Fragora.INI");
}

void CFragoraDlg::CloseKeepingTheView()
{
    KeepLastView();
    CProgramDialog::OnCancel();
}

BOOL CFragoraDlg::OnTimeContextMenu(CWnd* source)
{
    const bool timeControl = source == GetDlgItem(IDC_TIME_FROM) ||
                             source == GetDlgItem(IDC_TIME_TO) ||
                             source == GetDlgItem(IDC_FILTER_TIME);
    if (!timeControl) return FALSE;
    enum : UINT { kToday = 1, kLastWeek = 2, kLastSession = 3 };
    const UINT idle = IsIdle() ? MF_STRING : MF_GRAYED;
    CMenu menu;
    menu.AppendMenu(idle, kToday, "&Today");
    menu.AppendMenu(idle, kLastWeek, "Last &7 days");
    menu.AppendMenu(idle, kLastSession, "Last &session");
    const UINT chosen = menu.TrackPopupMenu(-1, -1, source);
    if (chosen == 0 || !IsIdle()) return TRUE;
    UpdateData(TRUE);
    if (chosen == kLastSession) {
        // One row of the small session table: read here, as no run holds the database.
        const std::optional<SessionRange> session = FindLastSession(theKillDb);
        if (!session || !session->found) {
            ShowStatus(session ? "No play session in the database yet"
                               : "Could not read the play sessions");
            return TRUE;
        }
        m_timeFrom = session->from;
        m_timeTo = session->to;
    } else {
        const CTime now = CTime::GetCurrentTime();
        m_timeTo = CTime(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59);
        // Counted from noon, so that a change of daylight saving time cannot move the day.
        const CTime noon(now.GetYear(), now.GetMonth(), now.GetDay(), 12, 0, 0);
        const CTime first = chosen == kToday ? noon : noon - 6 * 86400;
        m_timeFrom = CTime(first.GetYear(), first.GetMonth(), first.GetDay(), 0, 0, 0);
    }
    m_bFilterTime = TRUE;
    UpdateData(FALSE);
    StartRun(GetDlgItem(IDC_TIME_FROM), NickListsThreadProc);
    return TRUE;
}

void CFragoraDlg::ShowStatus(const CString& status)
{
    m_progress.SetWindowText(status);
    Announce(status);
}

void CFragoraDlg::InitPickers()
{
    for (int id : {IDC_TIME_FROM, IDC_TIME_TO}) {
        auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(id));
        picker->SetFormat("dd.MM.yyy HH:mm");
        picker->SetMonthCalColor(MCSC_BACKGROUND, kFragoraBlue);
        picker->SetMonthCalColor(MCSC_MONTHBK, kFragoraBlue);
        picker->SetMonthCalColor(MCSC_TITLEBK, RGB(49, 196, 49));
        picker->SetMonthCalColor(MCSC_TEXT, kWhite);
        picker->SetMonthCalColor(MCSC_TITLETEXT, kWhite);
        picker->SetMonthCalColor(MCSC_TRAILINGTEXT, kWhite);
    }
}

void CFragoraDlg::InitProgress()
{
    m_progress.SetStep(1);
    m_progress.SetBackgroundColor(RGB(0, 0, 0));
    m_progress.SetBarColor(kFragoraBlue);
    m_progress.SetCaptionColor(RGB(196, 196, 196));
    m_progress.SetWindowText("Fragora V1.1 by Brennvik");
}

void CFragoraDlg::InitLists()
{
    InsertColumns(m_listWeapons, kWeaponColumns);
    InsertColumns(m_listTotal, std::span(kWeaponColumns).first(kTotalColumnCount));
    // The skill column fills the rest of both lists, whatever the font.
    for (CSortListCtrl* list : {&m_listWeapons, &m_listTotal}) {
        list->SetColumnWidth(kTotalColumnCount - 1, LVSCW_AUTOSIZE_USEHEADER);
    }
    m_listTotal.InsertItem(0, "Total");
    InsertColumns(m_listEnemies, kEnemyColumns);
    // The weapon and enemy lists take the keyboard, so that a row's copy, menu and
    // chart can be reached without a mouse; the one-row totals list needs none.
    for (CSortListCtrl* list : {&m_listWeapons, &m_listEnemies}) {
        list->m_bInputEnabled = TRUE;
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    }
    m_listEnemies.SetColumnWidth(static_cast<int>(std::size(kEnemyColumns)) - 1,
                                 LVSCW_AUTOSIZE_USEHEADER);
    // The skill colours explained where they are seen (and in the lists' menu).
    for (CSortListCtrl* list : {&m_listWeapons, &m_listTotal, &m_listEnemies})
        list->SetToolTip(ColourLegend(*list));
}

CString CFragoraDlg::ColourLegend(const CSortListCtrl& list) const
{
    // An enemy's skill is the enemy's share of the kills between the two.
    return SkillColourLegend(&list == &m_listEnemies ? "the enemy's" : "the chosen player's");
}

void CFragoraDlg::LoadSettings()
{
    ::LoadSettings(m_settings, g_strProgramDir + "Fragora.INI",
                   [this](Settings&) { RunFirstStartCheck(); });
}

BOOL CFragoraDlg::SaveSettings()
{
    return ::SaveSettings(m_settings, g_strProgramDir + "Fragora.INI") ? TRUE : FALSE;
}

BOOL CFragoraDlg::ConnectDatabase()
{
    const CString file = DatabasePath();
    // The SQLite driver cannot take a ';' in any of these values, other drivers take the
    // user name and password in braces; say which setting holds one that cannot be
    // passed (never the value itself: one of them is a password).
    const bool bracesTaken = DataSourceTakesBracedValues("Fragora");
    const std::pair<const CString*, const char*> values[] = {
        {&m_settings.strDbUser, "The setting DB_USER in Fragora.INI"},
        {&m_settings.strDbPassword, "The setting DB_PASSWORD in Fragora.INI"},
        {&file, "The program folder"},
    };
    for (const auto& [value, setting] : values) {
        if (!ConnectionTextCanTake(*value) && (value == &file || !bracesTaken)) {
            AfxMessageBox(CString(setting) +
                          " holds a semicolon (;), which the database driver cannot take. "
                          "Please remove it (move the program to another folder if it is "
                          "in the folder's path).");
            return FALSE;
        }
    }
    return theKillDb.Connect("Fragora", m_settings.strDbUser, m_settings.strDbPassword, file);
}

CString CFragoraDlg::DatabasePath() const
{
    // The driver opens the file by its Linux path; the program directory may be
    // written Windows-style like every directory of the program.
    return ResolvePath(g_strProgramDir + "Fragora.MDB").c_str();
}

bool CFragoraDlg::DataSourceMayLeadHere()
{
    const std::optional<DataSourceEntry> source = ReadUserDataSource("Fragora");
    if (!source) return true;
    const CString here = DatabasePath();
    const std::filesystem::path there = source->database;
    std::error_code error;
    if (std::filesystem::equivalent(there, here.str(), error)) return true;
    // A source left pointing at a file that is gone has nothing to lose; one that leads
    // to another database, or through another driver, is the user's to change.
    const bool sqlite = EqualNoCase(source->driver, "SQLite3");
    if (sqlite && !std::filesystem::exists(there, error)) return true;
    CString target = "''" + CString(source->database.c_str()) + "''";
    if (!sqlite) target += " through the driver ''" + CString(source->driver.c_str()) + "''";
    return AfxMessageBox(
               "The ODBC data source ''Fragora'' leads to the database " + target +
                   ", not to the database of this program's folder, ''" + here +
                   "''.\n\nDo you want the data source to lead to this folder's database?",
               MB_YESNO | MB_ICONQUESTION) == IDYES;
}

intptr_t CFragoraDlg::RegisterDataSource(LaunchedProcess* tool)
{
    CString parameters = "/a {CONFIGSYSDSN ";
    parameters += '"';
    parameters += "Microsoft Access Driver (*.mdb)";
    parameters += '"';
    parameters += " ";
    parameters += '"';
    parameters += "dsn=Fragora";
    parameters += '"';
    parameters += "} /Ld Fragora.log";
    return ConfigureDataSource(parameters, g_strProgramDir, tool);
}

// ---- busy and idle ----

void CFragoraDlg::EnableControls(BOOL enable)
{
    // One step on the user-interface thread, so no handler ever sees half the
    // controls switched.
    RunOnUiThread([&] {
        const bool weapons = WeaponStatsShown();
        const std::pair<int, bool> rules[] = {
            {IDC_WINNER, m_bFilterWinner},
            {IDC_LOSER, m_bFilterLoser && weapons},
            {IDC_TIME_FROM, m_bFilterTime},
            {IDC_TIME_TO, m_bFilterTime},
            {IDC_TIME_TO_LABEL, m_bFilterTime},
            {IDC_FILTER_WINNER, true},
            {IDC_FILTER_LOSER, weapons},
            {IDC_FILTER_TIME, true},
            {IDC_IMPORT, true},
            {IDC_OPTIONS, true},
            {IDCANCEL, true},
            {IDC_MODE_WEAPONS, true},
            {IDC_MODE_ENEMIES, true},
        };
        for (const auto& [id, condition] : rules) GetDlgItem(id)->EnableWindow(enable && condition);
        if (enable && m_bCloseWhenIdle) PostMessage(WM_CLOSE_WHEN_IDLE);
    });
}

bool CFragoraDlg::IsIdle() const
{
    return m_nWorkers == 0 && Button(IDCANCEL).IsWindowEnabled();
}

void CFragoraDlg::StartWorker(unsigned (*procedure)(void*))
{
    ++m_nWorkers;
    auto start = std::make_unique<WorkerStart>(
        WorkerStart{procedure, const_cast<void*>(GetSafeHwnd()), this, &m_nWorkers});
    if (AfxBeginThread(&CFragoraDlg::RunWorker, start.get())) {
        start.release();
        return;
    }
    --m_nWorkers;
    // Without its worker nothing would ever make the window idle again.
    Button(IDC_IMPORT).SetWindowText("&Import");
    EnableControls(TRUE);
}

unsigned CFragoraDlg::RunWorker(void* start)
{
    const std::unique_ptr<WorkerStart> worker(static_cast<WorkerStart*>(start));
    const unsigned exitCode = worker->procedure(worker->handle);
    // Still counted, so the window cannot close while it looks.
    worker->window->StartWaitingImport(1);
    --*worker->workers;
    return exitCode;
}

void CFragoraDlg::StartRun(CWnd* focusAfter, unsigned (*procedure)(void*))
{
    EnableControls(FALSE);
    if (focusAfter) m_pFocusAfter = focusAfter;
    StartWorker(procedure);
}

bool CFragoraDlg::WeaponStatsShown() const
{
    return Button(IDC_MODE_WEAPONS).GetCheck() == BST_CHECKED;
}

CButton& CFragoraDlg::Button(int id) const
{
    return *static_cast<CButton*>(GetDlgItem(id));
}

// ---- messages ----

BOOL CFragoraDlg::OnCommand(int id)
{
    switch (id) {
        case IDC_IMPORT:
            OnImport();
            return TRUE;
        case IDC_FILTER_WINNER:
            OnWinnerCheck();
            return TRUE;
        case IDC_FILTER_TIME:
            OnTimeCheck();
            return TRUE;
        case IDC_FILTER_LOSER:
            OnLoserChanged();
            return TRUE;
        case IDC_MODE_WEAPONS:
        case IDC_MODE_ENEMIES:
            OnModeChanged();
            return TRUE;
        case IDC_OPTIONS:
            OnOptions();
            return TRUE;
        case IDC_REPLAY:
            OnReplay();
            return TRUE;
        case ID_SKILL_CHART:
            // F2 charts what the menu item of the same name charts for the
            // selected row of the list shown.
            OnSkillChart(
                SubjectAt(WeaponStatsShown() ? m_listWeapons : m_listEnemies, kKeyboardMenuPoint));
            return TRUE;
        default:
            return CProgramDialog::OnCommand(id);
    }
}

BOOL CFragoraDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
    return CProgramDialog::PreTranslateMessage(msg);
}

LRESULT CFragoraDlg::OnNotify(int id, int code)
{
    if (code == CBN_SELENDOK && id == IDC_WINNER) OnWinnerSelected();
    if (code == CBN_SELENDOK && id == IDC_LOSER) OnLoserChanged();
    if (code == DTN_DATETIMECHANGE && id == IDC_TIME_FROM) OnFromChanged();
    if (code == DTN_DATETIMECHANGE && id == IDC_TIME_TO) OnToChanged();
    if (code == NM_DBLCLK && id == IDC_ENEMIES) OnEnemyDblClk();
    return 0;
}

LRESULT CFragoraDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP) {
        OnHelpRequest();
        return TRUE;
    }
    if (message == WM_CONTEXTMENU) {
        auto* source = reinterpret_cast<CWnd*>(wParam);
        return OnTimeContextMenu(source) || OnListContextMenu(source, lParam);
    }
    if (message == WM_COPY) return OnListCopy(reinterpret_cast<CWnd*>(wParam));
    if (message == WM_CLOSE_WHEN_IDLE) {
        CloseWhenIdle();
        return 0;
    }
    return CProgramDialog::WindowProc(message, wParam, lParam);
}

void CFragoraDlg::OnPaint()
{
    if (!IsIconic()) {
        CProgramDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    const int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

// ---- handlers ----

void CFragoraDlg::OnImport()
{
    CButton& import = Button(IDC_IMPORT);
    if (!Button(IDCANCEL).IsWindowEnabled()) {
        m_bAbort = true;
        import.EnableWindow(FALSE);
        return;
    }
    UpdateData(TRUE);
    EnableControls(FALSE);
    import.SetWindowText("&Abort");
    import.EnableWindow(TRUE);
    StartWorker(ImportThreadProc);
}

void CFragoraDlg::OnWinnerCheck()
{
    UpdateData(TRUE);
    if (Button(IDC_MODE_ENEMIES).GetCheck() == BST_CHECKED) {
        // The top enemies are always those of the winner.
        m_bFilterWinner = TRUE;
        UpdateData(FALSE);
        return;
    }
    StartRun(nullptr, LoserListThreadProc);
}

void CFragoraDlg::OnWinnerSelected()
{
    UpdateData(TRUE);
    StartRun(&m_cbWinner, LoserListThreadProc);
}

void CFragoraDlg::OnOK()
{
    // Enter on an enemy row does what a double click does; elsewhere it takes a
    // typed winner. It never closes the window.
    if (CWnd::GetFocus() == &m_listEnemies) {
        OnEnemyDblClk();
    } else if (Button(IDCANCEL).IsWindowEnabled()) {
        OnWinnerSelected();
    }
}

void CFragoraDlg::OnTimeCheck()
{
    UpdateData(TRUE);
    StartRun(m_bFilterTime ? GetDlgItem(IDC_TIME_FROM) : &m_cbWinner, NickListsThreadProc);
}

void CFragoraDlg::OnFromChanged()
{
    OnPickerChanged(IDC_TIME_FROM);
}

void CFragoraDlg::OnToChanged()
{
    OnPickerChanged(IDC_TIME_TO);
}

void CFragoraDlg::OnPickerChanged(int pickerId)
{
    // A change while busy stays in the picker until the next exchange.
    if (!Button(IDC_FILTER_TIME).IsWindowEnabled()) return;
    CWnd* picker = GetDlgItem(pickerId);
    picker->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    UpdateData(TRUE);
    StartRun(picker, NickListsThreadProc);
}

void CFragoraDlg::OnLoserChanged()
{
    UpdateData(TRUE);
    StartRun(&m_cbLoser, StatisticsThreadProc);
}

void CFragoraDlg::OnModeChanged()
{
    const bool weapons = WeaponStatsShown();
    const bool enemies = Button(IDC_MODE_ENEMIES).GetCheck() == BST_CHECKED;
    // An arrow key on the view switch chooses the other view; the focus goes
    // with it now, before the run disables the switch.
    CWnd* focus = CWnd::GetFocus();
    if (focus == GetDlgItem(IDC_MODE_WEAPONS) || focus == GetDlgItem(IDC_MODE_ENEMIES))
        GotoDlgCtrl(GetDlgItem(weapons ? IDC_MODE_WEAPONS : IDC_MODE_ENEMIES));
    m_listWeapons.ShowWindow(weapons ? SW_SHOW : SW_HIDE);
    m_listTotal.ShowWindow(weapons ? SW_SHOW : SW_HIDE);
    m_listEnemies.ShowWindow(enemies ? SW_SHOW : SW_HIDE);
    UpdateData(TRUE);
    if (enemies) m_bFilterWinner = TRUE;
    UpdateData(FALSE);
    StartRun(weapons ? static_cast<CWnd*>(&m_cbLoser) : &m_cbWinner, StatisticsThreadProc);
}

void CFragoraDlg::OnEnemyDblClk()
{
    if (!Button(IDC_FILTER_TIME).IsWindowEnabled()) return;
    const int row = m_listEnemies.GetSelectionMark();
    if (row == -1) return;
    m_cbLoser.SetWindowText(m_listEnemies.GetItemText(row, 0));
    Button(IDC_MODE_ENEMIES).SetCheck(BST_UNCHECKED);
    Button(IDC_MODE_WEAPONS).SetCheck(BST_CHECKED);
    Button(IDC_FILTER_LOSER).SetCheck(BST_CHECKED);
    OnModeChanged();
}

bool CFragoraDlg::StartNickRename(const CString& newNick, const CString& oldNick)
{
    if (!IsIdle()) return false;
    m_strRenameNew = newNick;
    m_strRenameOld = oldNick;
    m_progress.SetWindowText("Renaming nickname");
    StartRun(nullptr, RenameThreadProc);
    return true;
}

void CFragoraDlg::RenameNick()
{
    RenameNickInKills(m_strRenameNew, m_strRenameOld);
    FillNickLists(TRUE);
}

void CFragoraDlg::OnCancel()
{
    if (IsIdle()) {
        CloseKeepingTheView();
        return;
    }
    // The window, its controls and the database must outlive every worker. A
    // statistics run ends soon by itself and the close is ignored; an import may
    // take long, so the user may abort it and have the window close afterwards.
    if (m_bCloseWhenIdle || GetDlgItem(IDC_IMPORT)->GetWindowText() != "&Abort") return;
    if (!m_bAbort && AfxMessageBox("An import is running. Abort it and quit Fragora?",
                                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_bAbort = true;
    GetDlgItem(IDC_IMPORT)->EnableWindow(FALSE);
    m_bCloseWhenIdle = true;
    // The chain may have ended while the question was open.
    if (IsIdle()) CloseWhenIdle();
}

void CFragoraDlg::CloseWhenIdle()
{
    if (!m_bCloseWhenIdle) return;
    // The worker that made the window idle posted this near its end; its last
    // steps may still need this thread, so the check comes again after them.
    if (m_nWorkers > 0) {
        PostMessage(WM_CLOSE_WHEN_IDLE);
        return;
    }
    CloseKeepingTheView();
}
