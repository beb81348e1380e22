/*
 * Collects an old and a new nickname in a dialog, then carries out the rename and reports the
 * result in message boxes. The dialog only gathers and confirms the two names; it changes nothing
 * in the database. RenameNickInKills does that through RenameNick and turns the returned outcome
 * into text, with RenameFailureMessage wording each failure.
 */
#include "ui/update_nick_dlg.h"

#include "db/kill_db.h"
#include "db/nick_rename.h"
#include "platform/window/message_box.h"

namespace {

constexpr int kMaxNickChars = 64;

}  // namespace

CUpdateNickDlg::CUpdateNickDlg() : CProgramDialog(146) {}

// Runs in both directions: UpdateData(TRUE) fills the members from the controls, UpdateData(FALSE)
// writes them back. Each length check applies to the member named on the line before it.
void CUpdateNickDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NEW_NICK, m_strNewNick);
    DDV_MaxChars(pDX, m_strNewNick, kMaxNickChars);
    DDX_Text(pDX, IDC_OLD_NICK, m_strOldNick);
    DDV_MaxChars(pDX, m_strOldNick, kMaxNickChars);
}

void CUpdateNickDlg::OnOK()
{
    UpdateData(TRUE);
    // With either name missing the dialog stays open, because only EndDialog below closes it.
    if (m_strOldNick.IsEmpty() || m_strNewNick.IsEmpty()) return;
    if (AfxMessageBox("Really want to rename the old nickname in the kill logs?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    UpdateData(FALSE);
    EndDialog(IDOK);
}

namespace {

// What the user reads when the database did not take a statement of the rename.
CString RenameFailureMessage(DbFailure failure)
{
    switch (failure) {
        case DbFailure::InUse:
            return "The database is in use by another program, so the nickname was not "
                   "renamed. Please try again when the other program has finished.";
        case DbFailure::ReadOnly:
            return "The database cannot be written (the database file or its folder is "
                   "read-only), so the nickname was not renamed.";
        case DbFailure::DiskFull:
            return "The disk that holds the database is full, so the nickname was not renamed.";
        case DbFailure::ConnectionLost:
            return "The connection to the database server was lost, so the nickname was not "
                   "renamed.";
        default:
            return "Error while renaming.";
    }
}

}  // namespace

void RenameNickInKills(const CString& newNick, const CString& oldNick)
{
    const NickRenameOutcome outcome = RenameNick(theKillDb, newNick, oldNick);
    // Checked first: a running import ends the report here, before failures or counts are looked
    // at.
    if (outcome.importRunning) {
        AfxMessageBox(
            "An import into this database is running, perhaps on another computer. Please "
            "rename the nickname when it has finished.");
        return;
    }
    // Each failure gets its own box, so several may appear in a row before the result is judged.
    for (DbFailure failure : outcome.failures) AfxMessageBox(RenameFailureMessage(failure));
    if (!outcome.Renamed()) return;
    if (outcome.kills == 0) {
        AfxMessageBox("No kill holds the old nickname ''" + oldNick + "'': nothing was renamed.");
        return;
    }
    // The noun follows the count: 1 gives "1 kill", 2 gives "2 kills".
    AfxMessageBox(FormatString("Old nickname successfully renamed in %lld %s.", outcome.kills,
                               outcome.kills == 1 ? "kill" : "kills"),
                  MB_ICONINFORMATION);
}
