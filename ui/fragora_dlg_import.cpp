// The main window's import operation: the run itself lives in kill_log_import.cpp; this
// puts it on the window's progress bar, message boxes and Abort button, and hands the
// busy window on to the nickname lists when it ends.
#include "db/kill_db.h"
#include "import/kill_log_import.h"
#include "platform/window/message_box.h"
#include "ui/fragora_dlg.h"

namespace {

class MainWindowReporter : public ImportReporter {
public:
    explicit MainWindowReporter(CFragoraDlg& window) : m_window(window) {}

    void SetCaption(const CString& caption) override { m_window.m_progress.SetWindowText(caption); }
    void SetPos(int position) override { m_window.m_progress.SetPos(position); }
    void SetRange(short low, short high) override { m_window.m_progress.SetRange(low, high); }
    void StepIt() override { m_window.m_progress.StepIt(); }
    void ShowMessage(const CString& text) override { AfxMessageBox(text, MB_OK); }
    bool AbortRequested() override { return m_window.m_bAbort; }

private:
    CFragoraDlg& m_window;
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
        import->SetWindowText("&Import");
        EnableControls(TRUE);
        return;
    }
    FillWeaponList();
    m_bAbort = false;
    import->SetWindowText("&Import");
    // Every control stays disabled until the nickname lists and statistics are read
    // again; their run makes the window idle.
    import->EnableWindow(FALSE);
    StartWorker(NickListsThreadProc);
}
