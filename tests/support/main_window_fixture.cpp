/*
 * Opens the main window modally on a temporary program directory and drives it from a callback.
 * The callback is registered first; DoModal then blocks while it waits for idle, runs the test's
 * body and closes the window. The helpers below act on controls by their id.
 */
#include "support/main_window_fixture.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "db/kill_db.h"
#include "platform/window/test_seams.h"
#include "ui/globals.h"

MainWindowFixture::MainWindowFixture(const std::string& settingsLines)
{
    m_database.folder().write("Fragora.INI", "[FRAGORA]\r\nFIRST_START=0\r\nSOLDAT_DIR=" +
                                                 soldatDir() + "\r\n" + settingsLines);
}

INT_PTR MainWindowFixture::Run(const std::function<void(CFragoraDlg&)>& body)
{
    g_strProgramDir = CString(programDir()) + "\\";
    // Must come before DoModal, which does not return until the dialog has ended.
    if (body) DriveNextMainWindow(body);
    CFragoraDlg dlg;
    g_pMainWnd = &dlg;
    const INT_PTR result = dlg.DoModal();
    theKillDb.Close();
    g_pMainWnd = nullptr;
    return result;
}

void DriveNextMainWindow(const std::function<void(CFragoraDlg&)>& body)
{
    // The body is captured by copy, since the driver runs after this function has returned.
    SetNextDialogDriver([body](CDialog& dialog) {
        auto& dlg = static_cast<CFragoraDlg&>(dialog);
        if (WaitUntilIdle(dlg)) body(dlg);
        // The body may have started new work or closed the window itself, hence this wait and the
        // visibility checks.
        WaitUntilIdle(dlg);
        if (dlg.IsWindowVisible()) Click(dlg, IDCANCEL);
        // A window that is still busy cannot be closed by the user; end the test anyway.
        if (dlg.IsWindowVisible()) dlg.EndDialog(IDCANCEL);
    });
}

bool WaitUntilIdle(CFragoraDlg& dlg)
{
    const bool idle = ProcessEventsUntil([&] { return dlg.IsIdle(); });
    EXPECT_TRUE(idle) << "the main window did not become idle";
    return idle;
}

QWidget* ControlWidget(CDialog& dlg, int id)
{
    CWnd* control = dlg.GetDlgItem(id);
    return control ? control->GetWidget() : nullptr;
}

void Click(CDialog& dlg, int id)
{
    // Null both for a missing control and for one that is not a button.
    auto* button = Control<QAbstractButton>(dlg, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

void PressKey(CDialog& dlg, int qtKey)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.GetWidget(), &press);
}
