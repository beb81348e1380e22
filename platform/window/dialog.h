// Modal dialogs built from the program's dialog templates (res/), with data
// exchange and command/notification dispatch by control id.
//
// Naming, so tests can find widgets: the dialog window's object name is
// "dialog_<template>", each control's "control_<id>" (controls without an id:
// "static_<position in the template>").
//
// Placement: the dialog font's base units are the average width of the 52
// letters A-Z a-z, rounded, and the font's height; x px = x du * width / 4 and
// y px = y du * height / 8, each rounded.
//
// Keys: Enter sends IDOK (or clicks the push button that has the focus),
// Escape and the close box send IDCANCEL, F1 sends WM_HELP to the dialog; a
// dialog that leaves WM_HELP to DefWindowProc passes it on to the dialog it
// was opened over. Enter and Escape first pass the dialog's PreTranslateMessage
// as WM_KEYDOWN (VK_RETURN, VK_ESCAPE; hwnd the control with the focus), which
// may keep them from the dialog by returning TRUE.
#pragma once

#include <memory>
#include <vector>

#include "platform/local_time.h"
#include "platform/window/wnd.h"

struct DialogResource;
class DialogWindow;

class CDialogTemplate {
public:
    // FALSE when the program has no template with this number.
    BOOL Load(int templateId);
    // Every template names "MS Sans Serif" at 8 points until this is called; an
    // empty face means the platform's face.
    void SetFont(const char* face, int points);
    const DialogResource* Resource() const { return m_resource; }
    const CString& FaceName() const { return m_face; }
    int PointSize() const { return m_points; }

private:
    const DialogResource* m_resource = nullptr;
    CString m_face = "MS Sans Serif";
    int m_points = 8;
};

class CDataExchange {
public:
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: controls to fields
    CWnd* m_pLastControl = nullptr;
};

class CDialog : public CWnd {
public:
    explicit CDialog(int templateId);
    ~CDialog() override;

    // Runs the dialog modally on the user-interface thread and returns the value it
    // was ended with (IDOK, IDCANCEL or EndDialog's), or -1 (nothing shown) when
    // the template cannot be loaded. Uses the template given to InitModalIndirect,
    // else loads the dialog's own with the template's font.
    virtual INT_PTR DoModal();
    // The in-memory template (with its font) for the next DoModal.
    void InitModalIndirect(const CDialogTemplate& dialogTemplate);
    void EndDialog(int result);
    int TemplateId() const { return m_templateId; }

    // Runs DoDataExchange; FALSE when a validation failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl();
    // TRUE when a control of the dialog has the keyboard focus, or will have it
    // again when the dialog is the active window again. Disabling the control
    // with the focus keeps it for that control (see EnableWindow); hiding it
    // leaves the dialog without one.
    BOOL HasFocusedControl() const;

    // While the dialog has the keyboard, the key `virtualKey` (a function key
    // VK_F1..VK_F12 or a letter 'A'..'Z') with the `modifiers` held (FCONTROL,
    // FSHIFT, FALT) sends the command `commandId` to OnCommand. Call it from
    // OnInitDialog.
    void AddAccelerator(WPARAM virtualKey, int commandId, BYTE modifiers = 0);

protected:
    // Runs after the controls exist and before the dialog shows: the default
    // exchanges the fields to the controls. TRUE: focus the first tab stop.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();      // default: UpdateData(TRUE) and EndDialog(IDOK)
    virtual void OnCancel();  // default: EndDialog(IDCANCEL)
    // Button and check box clicks, IDOK and IDCANCEL. TRUE when handled; the
    // default handles IDOK (OnOK) and IDCANCEL (OnCancel).
    virtual BOOL OnCommand(int id);
    // CBN_SELENDOK, DTN_DATETIMECHANGE, NM_DBLCLK, NM_RCLICK from control `id`.
    virtual LRESULT OnNotify(int id, int code);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class DialogWindow;
    void BuildWindow(const CDialogTemplate& dialogTemplate);
    INT_PTR RunModal();

    int m_templateId;
    std::unique_ptr<CDialogTemplate> m_template;
    DialogWindow* m_window = nullptr;
    CDialog* m_owner = nullptr;  // the dialog this one was opened over
    int m_result = 0;
    bool m_ended = false;
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Check(CDataExchange* pDX, int id, BOOL& value);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Limits the edit box of the preceding DDX_Text to `maxChars` characters.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, CTime& value);

// The dialog running modally on top, or nullptr.
CDialog* ActiveModalDialog();
