/*
 * Checks the readme window: how much of the file it shows, how its text box starts out, and how F1
 * opens it. ShowReadme points the global program directory at a temporary folder, runs the dialog
 * with the test body as its driver, and closes it with Escape. The last test instead sends the
 * help message to the main window.
 */
#include "ui/readme_dlg.h"

#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <string>

#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"
#include "support/temp_dir.h"
#include "ui/globals.h"

namespace {

// Numbered CRLF lines, enough to scroll.
std::string ReadmeBytes(size_t size)
{
    // Whole lines are added until the size is reached, then the text is cut to exactly that size,
    // perhaps in the middle of a line. Size 0 gives an empty text.
    std::string text;
    for (int line = 1; text.size() < size; ++line) text += "Line " + std::to_string(line) + "\r\n";
    return text.substr(0, size);
}

// Opens the readme of a program directory and hands it to `body`.
void ShowReadme(const TempDir& programDir, const std::function<void(CReadmeDlg&)>& body)
{
    // The directory is global, so it is set before the dialog is created and stays set after the
    // call.
    g_strProgramDir = CString(programDir.path()) + "\\";
    CReadmeDlg dialog;
    SetNextDialogDriver([&](CDialog&) {
        body(dialog);
        PressKey(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(ReadmeDlg, ShowsAtMostTheFirst10240BytesOfTheFile)
{
    struct Case {
        const char* name;
        bool present;
        size_t size;
        size_t shown;
    };
    // The sizes lie on both sides of the limit: of 10300 bytes the last 60 are dropped, while
    // 10240 are shown whole. A missing file gives an empty text.
    const Case cases[] = {
        {"missing file", false, 0, 0},
        {"short file", true, 300, 300},
        {"exactly the limit", true, 10240, 10240},
        {"longer file", true, 10300, 10240},
    };
    for (const Case& c : cases) {
        TempDir programDir;
        const std::string bytes = ReadmeBytes(c.size);
        if (c.present) programDir.write("Readme.txt", bytes);
        ShowReadme(programDir, [&](CReadmeDlg& dialog) {
            // Member and control are compared separately, so a control that changed the CRLF line
            // ends would be noticed.
            EXPECT_EQ(dialog.m_strReadmeText.str(), bytes.substr(0, c.shown)) << c.name;
            EXPECT_EQ(dialog.GetDlgItem(IDC_README_TEXT)->GetWindowText().str(),
                      bytes.substr(0, c.shown))
                << c.name;
        });
    }
}

TEST(ReadmeDlg, OpensAtTheTopWithNothingSelectedAndCannotBeChanged)
{
    TempDir programDir;
    programDir.write("Readme.txt", ReadmeBytes(8000));
    ShowReadme(programDir, [&](CReadmeDlg& dialog) {
        auto* box = Control<QPlainTextEdit>(dialog, IDC_README_TEXT);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());
        const auto atTopUnselected = [box] {
            return !box->textCursor().hasSelection() && box->textCursor().position() == 0 &&
                   box->verticalScrollBar()->value() == 0;
        };
        EXPECT_TRUE(atTopUnselected());
        // The reset also undoes a selection and a scroll made before it arrives.
        box->selectAll();
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
        // Makes sure the starting state was really disturbed; otherwise the wait below would
        // succeed at once and prove nothing.
        ASSERT_FALSE(atTopUnselected());
        // A posted message is handled only when events are processed, hence the wait.
        dialog.PostMessage(WM_README_RESETSEL);
        EXPECT_TRUE(ProcessEventsUntil(atTopUnselected));
    });
}

TEST(ReadmeDlg, F1OpensItFromTheMainWindowAndDoesNothingInsideIt)
{
    MainWindowFixture window;
    window.database().folder().write("Readme.txt", "Fragora help\r\n");
    window.Run([](CFragoraDlg& dlg) {
        int opened = 0;
        SetNextDialogDriver([&](CDialog& readme) {
            ++opened;
            EXPECT_EQ(readme.GetDlgItem(IDC_README_TEXT)->GetWindowText(), "Fragora help\r\n");
            // F1 arrives as WM_HELP. A second readme would find no driver and stop
            // the test program.
            readme.SendMessage(WM_HELP);
            PressKey(readme, Qt::Key_Escape);
        });
        // Sending returns only after the readme has closed, so the counter can be checked right
        // away.
        dlg.SendMessage(WM_HELP);
        EXPECT_EQ(opened, 1);
    });
}

}  // namespace
