// The main window's import operation: the run itself lives in kill_log_import.cpp; this
// puts it on the window's progress bar, message boxes and Abort button, and hands the
// busy window on to the nickname lists when it ends.
#include "db/kill_db.h"
#include "import/kill_log_import.h"
#include "platform/window/message_box.h"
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
    explicit MainWindowReporter(CFragoraDlg& window) : m_window(window) {}

    // Once the logs are counted every caption says how far the run is.
    void SetCaption(const CString& caption) override
    {
        if (m_logCount <= 0) {
            m_window.m_progress.SetWindowText(caption);
            return;
        }
        const int current = std::min(m_logsDone + 1, m_logCount);
        m_window.m_progress.SetWindowText(FormatString("%d of %d logs: ", current, m_logCount) +
                                          caption);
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
    int m_logCount = 0;
    int m_logsDone = 0;  // worked through, stored or not
    int m_logsStored = 0;
    long long m_kills = 0;
};

}  // namespace

void CFragoraDlg::ImportKillLogs()
{
    MainWindowReporter reporter(*this);
    const ImportOutcome outcome = ImportKillLogFiles(theKillDb, m_settings, reporter);
    CWnd* import = GetDlgItem(IDC_IMPORT);
    if (outcome == ImportOutcome::NoKillLogs) {
        // Nothing was stored, so nothing is refreshed: the window is idle again at once.
        // The button is reset before the controls come back, so that a click on the
        // enabled button cannot start an import whose caption this run then overwrites.
        m_bAbort = false;
        // Which folder was looked in, as the file system has it.
        m_progress.SetWindowText(("No KillLog-files found in ''" +
                                  ResolvePath(KillLogFolder(m_settings.strSoldatDir)) + "''")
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
