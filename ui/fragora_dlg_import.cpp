// The main window's import operation: the run itself lives in kill_log_import.cpp; this
// puts it on the window's progress bar, message boxes and Abort button, and hands the
// busy window on to the nickname lists when it ends.
#include "db/kill_db.h"
#include "import/kill_log_import.h"
#include "platform/window/message_box.h"
#include "platform/window/ui_thread.h"
#include "platform/windows_path.h"
#include "ui/fragora_dlg.h"

namespace {

// 2362 as "2,362": counts are read at a glance.
CString GroupedCount(long long count)
{
    CString digits = FormatString("%lld", count < 0 ? -count : count);
    CString grouped;
    for (int i = 0; i < digits.GetLength(); ++i) {
        if (i > 0 && (digits.GetLength() - i) % 3 == 0) grouped += ',';
        grouped += digits.GetAt(i);
    }
    return count < 0 ? "-" + grouped : grouped;
}

class MainWindowReporter : public ImportReporter {
public:
    // An import the window started by itself says so in each caption.
    MainWindowReporter(CFragoraDlg& window, bool automatic)
        : m_window(window), m_captionHead(automatic ? "New kills, imported automatically: " : "")
    {
    }

    // Once the logs are counted every caption says how far the run is.
    void SetCaption(const CString& caption) override
    {
        if (m_logCount <= 0) {
            m_window.m_progress.SetWindowText(m_captionHead + caption);
            return;
        }
        const int current = std::min(m_logsDone + 1, m_logCount);
        m_window.m_progress.SetWindowText(
            m_captionHead + FormatString("%d of %d logs: ", current, m_logCount) + caption);
    }
    void SetPos(int position) override { m_window.m_progress.SetPos(position); }
    void SetRange(short low, short high) override
    {
        m_logCount = high - low;
        m_window.m_progress.SetRange(low, high);
    }
    void StepIt() override
    {
        ++m_logsDone;
        m_window.m_progress.StepIt();
    }
    void ShowMessage(const CString& text) override { AfxMessageBox(text, MB_OK); }
    bool AbortRequested() override { return m_window.m_bAbort; }
    void KillsCommitted(int logs, int kills) override
    {
        m_logsStored += logs;
        m_kills += kills;
    }

    // What the run did, for the caption once the window is idle again.
    CString Summary(bool aborted) const
    {
        const CString done =
            FormatString("%d log%s, ", m_logsStored, m_logsStored == 1 ? "" : "s") +
            GroupedCount(m_kills) + (m_kills == 1 ? " kill" : " kills");
        return aborted ? "Import aborted after " + done : "Imported " + done;
    }

private:
    CFragoraDlg& m_window;
    const CString m_captionHead;
    int m_logCount = 0;
    int m_logsDone = 0;  // worked through, stored or not
    int m_logsStored = 0;
    long long m_kills = 0;
};

}  // namespace

void CFragoraDlg::ImportKillLogs()
{
    MainWindowReporter reporter(*this, m_bAutomaticImport);
    const ImportOutcome outcome = ImportKillLogFiles(theKillDb, m_settings, reporter);
    m_bAutomaticImport = false;
    CWnd* import = GetDlgItem(IDC_IMPORT);
    if (outcome == ImportOutcome::NoKillLogs) {
        // Nothing was stored, so nothing is refreshed: the window is idle again at once.
        // The button is reset before the controls come back, so that a click on the
        // enabled button cannot start an import whose caption this run then overwrites.
        m_bAbort = false;
        // Which folder was looked in, as the file system has it.
        ShowStatus(("No KillLog-files found in ''" +
                    ShownPath(KillLogFolder(m_settings.strSoldatDir)) + "''")
                       .c_str());
        import->SetWindowText("&Import");
        EnableControls(TRUE);
        return;
    }
    m_strRunSummary = reporter.Summary(m_bAbort);
    FillWeaponList();
    m_bAbort = false;
    import->SetWindowText("&Import");
    // Every control stays disabled until the nickname lists and statistics are read
    // again; their run makes the window idle.
    import->EnableWindow(FALSE);
    StartWorker(NickListsThreadProc);
}

void CFragoraDlg::WatchKillLogs()
{
    m_killLogWatch.reset();
    if (!m_settings.bAutoImport) return;
    auto watch = std::make_unique<CFolderWatch>();
    // A game directory without its kill-log folder yet is watched from the next change of
    // the settings on.
    if (!watch->Watch(KillLogFolder(m_settings.strSoldatDir), "KillLog*.txt")) return;
    watch->OnChange([this] { OnKillLogsChanged(); });
    m_killLogWatch = std::move(watch);
}

void CFragoraDlg::OnKillLogsChanged()
{
    m_bImportWaiting = true;
    StartWaitingImport(0);
}

void CFragoraDlg::StartWaitingImport(int runningWorkers)
{
    if (!m_bImportWaiting) return;
    RunOnUiThread([&] {
        if (!m_bImportWaiting || m_nWorkers != runningWorkers || m_nSideDialogs > 0 ||
            !Button(IDCANCEL).IsWindowEnabled())
            return;
        m_bImportWaiting = false;
        // The user's click on Import finds the run as if it had started it: Abort stops it.
        UpdateData(TRUE);
        EnableControls(FALSE);
        m_bAutomaticImport = true;
        CButton& import = Button(IDC_IMPORT);
        import.SetWindowText("&Abort");
        import.EnableWindow(TRUE);
        StartWorker(ImportThreadProc);
    });
}

CFragoraDlg::SideDialogOpen::~SideDialogOpen()
{
    --m_window.m_nSideDialogs;
    m_window.StartWaitingImport(0);
}
