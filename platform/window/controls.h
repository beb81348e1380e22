// The standard controls the program's dialogs use. Each is a CWnd bound to a
// template's widget (by DDX_Control, or as what GetDlgItem returns: the object
// GetDlgItem gives for a control is of the class matching its kind, so it can
// be cast to that class). Every method may be called from any thread.
#pragma once

#include "platform/local_time.h"
#include "platform/window/wnd.h"

// Push buttons, check boxes and radio buttons drawn as push buttons.
// SetWindowText keeps '&' mnemonics.
class CButton : public CWnd {
public:
    int GetCheck() const;  // BST_CHECKED or BST_UNCHECKED
    void SetCheck(int check);
};

// Editable drop-down combo box. The window text is the edit field. Searches
// compare without regard to letter case and start after `startAfter` (-1: at
// the top), wrapping round once.
class CComboBox : public CWnd {
public:
    void ResetContent();
    int AddString(const char* text);  // index of the new entry
    int GetCount() const;
    int GetCurSel() const;  // CB_ERR when none
    // Selects the entry and shows it in the edit field; -1 clears both.
    int SetCurSel(int index);
    void GetLBText(int index, CString& text) const;
    CString GetLBText(int index) const;
    int FindStringExact(int startAfter, const char* text) const;
    int FindString(int startAfter, const char* prefix) const;
    // Selects the first entry beginning with `prefix`; its index or CB_ERR.
    int SelectString(int startAfter, const char* prefix);
};

// Single-line or multi-line edit box. A multi-line box shows CR LF line breaks as
// line breaks and gives its text back with CR LF.
class CEdit : public CWnd {
public:
    // Selects characters start..end-1; end -1 means to the end, start -1 removes
    // the selection. The caret goes to `end`.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void LimitText(int maxChars);
    void LineScroll(int lines, int chars = 0);
    void ScrollCaret();
    void SetReadOnly(BOOL readOnly = TRUE);
};

class CStatic : public CWnd {};

// Progress bar. The default procedure keeps range, position and step in the
// widget; a derived class can answer the messages itself in WindowProc.
class CProgressCtrl : public CWnd {
public:
    void SetRange(short low, short high);
    void SetRange32(int low, int high);
    void GetRange(int& low, int& high);
    int SetPos(int pos);
    int GetPos();
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    // TRUE for a bar that grows upwards (the vertical progress style).
    BOOL IsVertical() const;
};

// Date-time picker with a drop-down calendar. The change notification
// (DTN_DATETIMECHANGE to the dialog's OnNotify) is raised only by changes the
// user makes, once for a quick series of them, when the picker has been still
// for a moment; SetTime and data exchange never raise it.
class CDateTimeCtrl : public CWnd {
public:
    // Windows picker format: d dd M MM MMM y yy yyy yyyy H HH h hh m mm s ss t tt;
    // text in single quotes is literal. "yyy" shows the full year.
    BOOL SetFormat(const char* format);
    BOOL SetTime(const CTime& time);
    DWORD GetTime(CTime& time) const;  // GDT_VALID
    COLORREF SetMonthCalColor(int which, COLORREF colour);
    COLORREF GetMonthCalColor(int which) const;
};
