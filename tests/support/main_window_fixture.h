// The real main window on a real database, for tests: a program directory in a
// temporary folder (the database, a settings file with the first start done),
// the window opened modally and driven through the window layer's seams.
//
//   MainWindowFixture window;
//   window.database().InsertKills({...});
//   window.Run([&](CFragoraDlg& dlg) {
//       Click(dlg, IDC_MODE_ENEMIES);
//       ASSERT_TRUE(WaitUntilIdle(dlg));
//       ...
//   });
//
// The body runs on the user-interface thread once the window shows and its first
// run has ended; afterwards the window is closed with Quit once it is idle.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "support/temp_dir.h"
#include "support/test_database.h"
#include "ui/fragora_dlg.h"

class MainWindowFixture {
public:
    // `settingsLines` are added to the settings file's section, e.g. "DEFAULT_NICK=Anna\r\n".
    explicit MainWindowFixture(const std::string& settingsLines = "");

    TestDatabase& database() { return m_database; }
    // The program directory (the database's folder), without a trailing separator.
    const std::string& programDir() const { return m_database.folder().path(); }
    // A game directory below the program directory, with its trailing backslash as
    // the settings file holds it.
    std::string soldatDir() const { return programDir() + "/Soldat\\"; }

    // Sets the program directory and opens the main window as the application's
    // main window; returns DoModal's result. Without a body no window may show
    // (the opening is expected to end it).
    INT_PTR Run(const std::function<void(CFragoraDlg&)>& body);

private:
    TestDatabase m_database;
};

// The next main window that shows (also one opened by the application object)
// waits until idle, runs `body`, waits until idle again and is closed with Quit.
void DriveNextMainWindow(const std::function<void(CFragoraDlg&)>& body);

// Processes events until the window is idle; FALSE (and a test failure) when it
// does not become idle within the seams' safety limit.
bool WaitUntilIdle(CFragoraDlg& dlg);

// The widget of a control of the dialog, as a Qt widget class.
QWidget* ControlWidget(CDialog& dlg, int id);
template <class Widget>
Widget* Control(CDialog& dlg, int id)
{
    return qobject_cast<Widget*>(ControlWidget(dlg, id));
}

// Clicks a button, check box or radio button as the user does.
void Click(CDialog& dlg, int id);
// Presses a key in the dialog window (Qt::Key_Return, Qt::Key_Escape ...).
void PressKey(CDialog& dlg, int qtKey);
