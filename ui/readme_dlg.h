// The program's help: the first 10240 bytes of Readme.txt in the program
// directory, read-only, opened at the top with nothing selected.
#pragma once

#include "platform/text_string.h"
#include "platform/window/window_types.h"
#include "ui/program_dialog.h"

// Posted by the readme to itself once it is initialised, when the platform has
// put the focus (and possibly a selection) into the text box.
constexpr UINT WM_README_RESETSEL = WM_USER + 12;

constexpr int IDC_README_TEXT = 1029;  // the text box

class CReadmeDlg : public CProgramDialog {
public:
    CReadmeDlg();

    CString m_strReadmeText;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // F1 inside the readme must not reach the main window and open a second one.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
