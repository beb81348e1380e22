/*
 * Moves values between a dialog's controls and its variables: m_bSaveAndValidate TRUE reads the
 * control, FALSE writes it. A control that is not found leaves the variable as it was. DDX_Text
 * also notes its control in m_pLastControl for a DDV_MaxChars call that follows it.
 */
#include "platform/window/controls.h"
#include "platform/window/dialog.h"

namespace {

template <class Control>
Control* Item(CDataExchange* pDX, int id)
{
    return static_cast<Control*>(pDX->m_pDlgWnd->GetDlgItem(id));
}

}  // namespace

// Skips the Attach when GetDlgItem already yields this very object, as a repeated exchange may
// find.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
    if (item && item != &control) control.Attach(item->GetWidget());
}

void DDX_Check(CDataExchange* pDX, int id, BOOL& value)
{
    auto* button = Item<CButton>(pDX, id);
    if (!button) return;
    if (pDX->m_bSaveAndValidate) {
        value = button->GetCheck() == BST_CHECKED;
    } else {
        button->SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
    pDX->m_pLastControl = control;
    if (!control) return;
    if (pDX->m_bSaveAndValidate) {
        value = control->GetWindowText();
    } else {
        control->SetWindowText(value);
    }
}

void DDV_MaxChars(CDataExchange* pDX, const CString&, int maxChars)
{
    // The cast gives null for a missing or non-edit last control, and then no limit is set.
    if (auto* edit = dynamic_cast<CEdit*>(pDX->m_pLastControl)) edit->LimitText(maxChars);
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int id, CTime& value)
{
    auto* picker = Item<CDateTimeCtrl>(pDX, id);
    if (!picker) return;
    if (pDX->m_bSaveAndValidate) {
        picker->GetTime(value);
    } else {
        picker->SetTime(value);
    }
}
