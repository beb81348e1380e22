/*
 * Tests the demo player dialog and the main window's replay button against real files in a
 * temporary game folder. Modal dialogs, message boxes and menus would block a test, so their
 * drivers and answers are queued before the action that opens them, and what was shown is
 * collected afterwards. RunPlayer wraps this for the player: it opens the dialog, runs the test's
 * body inside it and cancels it. Where a game is to be started, a recording program takes the
 * place of wine.
 */
#include "ui/demo_player_dlg.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/list_ctrl.h"
#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "ui/rename_dlg.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each test gets its own game folder in m_game, so files deleted or renamed by one test are not
// seen by the next.
class DemoPlayerTest : public testing::Test {
protected:
    // A game directory as the settings hold it: with its trailing separator.
    std::string SoldatDir() const { return m_game.path() + "/"; }

    // Writes a demo of the given size and sets its modification time, which is where the dialog's
    // dates come from. Without a fixed time the order and the texts in the list would depend on
    // when the test ran.
    void AddDemo(const std::string& name, size_t bytes, const QDateTime& recorded)
    {
        const std::string path = m_game.write("Demos/" + name, std::string(bytes, 'd'));
        QFile file(QString::fromStdString(path));
        // Qt can set a file's time only while the file is open. ReadWrite keeps the content,
        // whereas WriteOnly would truncate it and lose the size.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(recorded, QFileDevice::FileModificationTime));
    }

    // Three demos, a folder that looks like one and a file that is none.
    void AddSampleDemos()
    {
        // The demos are added neither oldest nor newest first, so the expected order has to come
        // from sorting. The sizes lie around kilobyte steps, and one extension is in capitals to
        // check that case does not matter.
        AddDemo("old cup.sdm", 1023, QDateTime(QDate(2023, 12, 24), QTime(18, 30)));
        AddDemo("newest.SDM", 1234567, QDateTime(QDate(2024, 1, 5), QTime(9, 7)));
        AddDemo("middle.sdm", 4096, QDateTime(QDate(2024, 1, 1), QTime(0, 5)));
        // Writing a file below it makes folder.sdm a directory, which must not be listed despite
        // its extension.
        m_game.write("Demos/folder.sdm/inside.txt", "x");
        m_game.write("Demos/notes.txt", "x");
    }

    // Opens the player on the game directory, runs `body` in it, then closes it.
    void RunPlayer(const std::function<void(CDemoPlayerDlg&)>& body)
    {
        CDemoPlayerDlg dialog;
        dialog.m_strSoldatDir = SoldatDir().c_str();
        // DoModal returns only when the dialog is closed, so the driver has to be set first. The
        // references it captures stay valid because it runs inside DoModal, while this function is
        // still active.
        SetNextDialogDriver([&](CDialog&) {
            body(dialog);
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }

    static Rows ListRows(const CSortListCtrl& list)
    {
        Rows rows;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            std::vector<std::string> cells;
            // Four columns: name, date key, date as shown, and size. The key column is read too,
            // although it is not visible.
            for (int column = 0; column < 4; ++column) {
                cells.push_back(list.GetItemText(row, column).str());
            }
            rows.push_back(cells);
        }
        return rows;
    }

    static std::vector<std::string> Names(const CSortListCtrl& list)
    {
        std::vector<std::string> names;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            names.push_back(list.GetItemText(row, 0).str());
        }
        return names;
    }

    static void Select(CSortListCtrl& list, const std::vector<int>& rows)
    {
        for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        // Selecting a row by its state does not by itself stand for the mark a user's click
        // leaves, so it is set as well. rows must not be empty, because front() needs an element.
        list.SetSelectionMark(rows.front());
    }

    bool DemoExists(const std::string& fileName) const
    {
        return fs::exists(m_game.file("Demos/" + fileName));
    }

    TempDir m_game;
};

TEST_F(DemoPlayerTest, ListsDemoFilesNewestFirst)
{
    AddSampleDemos();
    RunPlayer([](CDemoPlayerDlg& dialog) {
        // The key is year, month, day, hour and minute with leading zeros, so comparing it as text
        // gives the order in time. Sizes are whole kilobytes rounded down, with a dot between
        // thousands: 1234567 / 1024 is 1205.6, shown as 1.205, and 1023 bytes show as 0.
        const Rows expected = {
            {"newest", "202401050907", "05.01.24 09:07", "1.205"},
            {"middle", "202401010005", "01.01.24 00:05", "4"},
            {"old cup", "202312241830", "24.12.23 18:30", "0"},
        };
        EXPECT_EQ(ListRows(dialog.m_listDemos), expected);
        // The key column is hidden by having no width, not by being left out, so the cells after
        // it keep the indexes 2 and 3.
        EXPECT_EQ(dialog.m_listDemos.GetColumnWidth(1), 0);
        // A screen reader reads a row as the eye sees it, without the date key.
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(ControlWidget(dialog, IDC_DEMOS))
                ->tableInterface();
        ASSERT_NE(table, nullptr);
        QStringList newest;
        // Only three cells are expected here against four in ListRows, since the hidden key must
        // not be read out.
        for (int column = 0; column < table->columnCount(); ++column)
            newest << table->cellAt(0, column)->text(QAccessible::Name);
        EXPECT_EQ(newest, QStringList({"newest", "05.01.24 09:07", "1.205"}));
    });
}

TEST_F(DemoPlayerTest, DeleteStopsAtTheFirstFileThatCannotBeDeleted)
{
    AddSampleDemos();
    // The game's read-only attribute keeps a file from being deleted.
    fs::permissions(m_game.file("Demos/middle.sdm"), fs::perms::owner_read);
    // The answers are used in the order they are queued: Yes to the question, then OK to the error
    // about middle.sdm.
    SetNextMessageBoxAnswer(IDYES);
    SetNextMessageBoxAnswer(IDOK);
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        Select(dialog.m_listDemos, {0, 1, 2});
        Click(dialog, IDC_DELETE);
        // Deletion runs from the top of the list: newest is gone, middle fails, and old cup stays
        // although it was selected, because nothing after the failure is tried.
        EXPECT_EQ(Names(dialog.m_listDemos), (std::vector<std::string>{"middle", "old cup"}));
    });
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Really delete selected demos?");
    EXPECT_EQ(shown[0].buttons, MB_YESNO);
    EXPECT_EQ(shown[1].text, "Could not delete file ''" + m_game.file("Demos/middle.sdm") + "''.");
    EXPECT_FALSE(DemoExists("newest.SDM"));
    EXPECT_TRUE(DemoExists("middle.sdm"));
    EXPECT_TRUE(DemoExists("old cup.sdm"));
}

TEST_F(DemoPlayerTest, DeleteAnsweredNoKeepsEverything)
{
    AddSampleDemos();
    SetNextMessageBoxAnswer(IDNO);
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        Select(dialog.m_listDemos, {1});
        Click(dialog, IDC_DELETE);
        EXPECT_EQ(dialog.m_listDemos.GetItemCount(), 3);
    });
    // Exactly one box means that the question was asked and no error followed it.
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u);
    EXPECT_TRUE(DemoExists("middle.sdm"));
}

// Drives the next rename dialog: each name is typed and OK pressed; an empty
// name must leave the dialog open.
void QueueRenameAnswer(const std::vector<std::string>& names)
{
    // names is captured by value because the driver runs later, when the caller's temporary vector
    // no longer exists.
    SetNextDialogDriver([names](CDialog& dialog) {
        for (const std::string& name : names) {
            dialog.GetDlgItem(IDC_DEMO_NAME)->SetWindowText(name.c_str());
            Click(dialog, IDOK);
            if (name.empty()) {
                EXPECT_TRUE(dialog.IsWindowVisible());
            }
        }
    });
}

void QueueRenameCancel(const char* expectedName)
{
    // Only the pointer is captured, so the text must outlive the call, as a string literal does.
    // The check shows which demo the dialog is asking about.
    SetNextDialogDriver([expectedName](CDialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItem(IDC_DEMO_NAME)->GetWindowText(), expectedName);
        Click(dialog, IDCANCEL);
    });
}

TEST_F(DemoPlayerTest, RenameTurnsBlanksIntoUnderscoresAndRetriesOnAnExistingName)
{
    AddSampleDemos();
    SetNextMessageBoxAnswer(IDOK);
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        // RunPlayer's own driver is already in use at this point, so these three serve the rename
        // dialogs in the order they open. The empty name is refused within the first dialog, and
        // the taken name makes a further one open.
        QueueRenameAnswer({"", "final match"});  // for "newest"
        QueueRenameAnswer({"middle"});           // for "old cup": that name is taken
        QueueRenameCancel("old cup");            // asked again, the user gives up
        Select(dialog.m_listDemos, {0, 2});
        Click(dialog, IDC_RENAME);
        // The renamed demo keeps the top row: a rename leaves the modification time alone, and the
        // list is ordered by that and not by name.
        EXPECT_EQ(Names(dialog.m_listDemos),
                  (std::vector<std::string>{"final_match", "middle", "old cup"}));
        EXPECT_EQ(dialog.m_listDemos.GetItemText(0, 2), "05.01.24 09:07");
    });
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Can't rename file. Probably the new filename already exist.");
    // Only the name is typed. The extension is carried over from the old file, capitals included.
    EXPECT_TRUE(DemoExists("final_match.SDM"));
    EXPECT_FALSE(DemoExists("newest.SDM"));
    EXPECT_TRUE(DemoExists("old cup.sdm"));
    // middle.sdm had 4096 bytes and old cup.sdm 1023, so the full length shows that the refused
    // rename did not overwrite it.
    EXPECT_EQ(TempDir::read(m_game.file("Demos/middle.sdm")), std::string(4096, 'd'));
}

TEST_F(DemoPlayerTest, RenameRefusesANameThatLeavesTheDemoFolder)
{
    AddSampleDemos();
    SetNextMessageBoxAnswer(IDOK);
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        // With the backslash taken as a path separator this would move the demo out of Demos into
        // the game folder, the place checked at the end. Instead it is refused with one message
        // and the dialog opens again with the old name.
        QueueRenameAnswer({"..\\escaped"});
        QueueRenameCancel("newest");
        Select(dialog.m_listDemos, {0});
        Click(dialog, IDC_RENAME);
    });
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u);
    EXPECT_TRUE(DemoExists("newest.SDM"));
    EXPECT_FALSE(fs::exists(m_game.file("escaped.SDM")));
}

// A stand-in for wine on the PATH that records its working directory and each
// argument on a line of its own.
class PlayTest : public DemoPlayerTest {
protected:
    // The started program runs as a separate process, so its record is not there when the click
    // returns. Events are processed until it is, and a time-out fails the test.
    std::string WaitForWineCall() const
    {
        EXPECT_TRUE(ProcessEventsUntil([&] { return m_wine.hasRun(); }));
        return m_wine.record();
    }

    RecordingProgram m_wine{"wine"};
};

TEST_F(PlayTest, PlayStartsTheGameWithTheDemoNameAsOneArgument)
{
    // The leading dash and the blank are the point: the name must arrive whole, neither split in
    // two nor changed.
    AddDemo("-fast start.sdm", 10, QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
    m_game.write("Soldat.exe", "MZ");
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        Click(dialog, IDOK);  // nothing selected: nothing happens
        Select(dialog.m_listDemos, {0});
        Click(dialog, IDOK);
    });
    // The first line is the working directory, the game's folder, and the others are the
    // arguments. The demo's name follows -demo without its extension. A single record also shows
    // that the first click, with nothing selected, started nothing.
    EXPECT_EQ(WaitForWineCall(),
              m_game.path() + "\n" + m_game.file("Soldat.exe") + "\n-demo\n-fast start\n1\n");
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

// Without a game every attempt to play would show a message, and a rename
// would open its dialog: both fail the test, as nobody answers them.
TEST_F(DemoPlayerTest, KeysInAJustOpenedPlayerChooseNoDemo)
{
    AddSampleDemos();
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        auto* view = Control<QTreeWidget>(dialog, IDC_DEMOS);
        // As the list's focus leaves it: a current row, none selected.
        view->setCurrentItem(view->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
        // No demo's name begins with X, so typing it finds no row, and Return has no selected demo
        // to play.
        for (int key : {Qt::Key_X, Qt::Key_Return}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &press);
        }
        // A mark of -1 means that no row is chosen, although the view has a current row.
        EXPECT_EQ(dialog.m_listDemos.GetSelectionMark(), -1);
        Click(dialog, IDC_RENAME);
        Click(dialog, IDC_DELETE);
        EXPECT_TRUE(dialog.IsWindowVisible());
    });
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST_F(DemoPlayerTest, TabReachesEveryControlAndTheMenuKeysOfferTheButtonsActions)
{
    AddSampleDemos();
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        QWidget* top = dialog.GetWidget();
        top->activateWindow();
        // Key presses below go to the widget with the focus, which Qt reports only for the active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        ControlWidget(dialog, IDC_DEMOS)->setFocus(Qt::TabFocusReason);
        std::vector<int> reached;
        // Five steps from the list pass the four buttons and end on the list again, so the order
        // is checked as a closed ring.
        for (int step = 0; step < 5; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.push_back(CWnd::GetFocus()->GetDlgCtrlID());
        }
        EXPECT_EQ(reached, (std::vector<int>{IDOK, IDC_RENAME, IDC_DELETE, IDCANCEL, IDC_DEMOS}));

        // The menu key and Shift+F10 offer play, rename and delete; deleting
        // still asks first.
        QWidget* list = ControlWidget(dialog, IDC_DEMOS);
        // Moves to a row and selects it, so that the delete chosen from the menu has a demo to act
        // on.
        QTest::keyClick(list, Qt::Key_Down);
        // Empties the record, so that the single menu expected below can only come from Shift+F10.
        TakeShownMenus();
        // Menu and message box both open within the key press, so the choice and the answer have
        // to be waiting before it.
        SetNextMenuChoice(IDC_DELETE);
        SetNextMessageBoxAnswer(IDNO);
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        const auto menus = TakeShownMenus();
        ASSERT_EQ(menus.size(), 1U);
        EXPECT_EQ(menus[0], (std::vector<CString>{"&Play\tEnter", "&Rename", "&Delete"}));
        ASSERT_EQ(TakeShownMessageBoxes().size(), 1U);
        EXPECT_EQ(dialog.m_listDemos.GetItemCount(), 3);
    });
}

TEST_F(DemoPlayerTest, PlayWithoutWineSaysSo)
{
    AddDemo("match.sdm", 10, QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
    m_game.write("Soldat.exe", "MZ");
    const TempDir emptyPath;
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string path = std::getenv("PATH");
    setenv("PATH", emptyPath.path().c_str(), 1);
    SetNextMessageBoxAnswer(IDOK);
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        Select(dialog.m_listDemos, {0});
        Click(dialog, IDOK);
    });
    // The environment belongs to the whole process, so later tests that look for programs need the
    // old value back.
    setenv("PATH", path.c_str(), 1);
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    // Find gives the position of the text, so 0 means that the message begins with it. What
    // follows is left open.
    EXPECT_EQ(shown[0].text.Find("wine was not found"), 0) << shown[0].text;
}

TEST_F(PlayTest, PlayReportsAGameThatCannotStart)
{
    AddDemo("match.sdm", 10, QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
    // No Soldat.exe is written here, so the start fails before wine is called, which the last
    // check confirms.
    SetNextMessageBoxAnswer(IDOK);
    RunPlayer([&](CDemoPlayerDlg& dialog) {
        Select(dialog.m_listDemos, {0});
        // Return has to do the same as the play button, and after a failure the player stays open
        // for another try.
        PressKey(dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.IsWindowVisible());
    });
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Could not start Soldat in ''" + m_game.path() +
                                 "/'' to run the demo. Please check soldat folder in options "
                                 "dialog.");
    EXPECT_FALSE(m_wine.hasRun());
}

}  // namespace

namespace {

TEST(ReplayButton, OpensThePlayerOnlyWhenThereAreDemos)
{
    MainWindowFixture window;
    window.Run([&](CFragoraDlg& dlg) {
        // Without demos no player opens: one would find no driver and stop the test.
        SetNextMessageBoxAnswer(IDOK);
        Click(dlg, IDC_REPLAY);
        const auto shown = TakeShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "No demos found in ''" + window.programDir() + "/Soldat/Demos''.");
        EXPECT_EQ(shown[0].icon, MB_ICONINFORMATION);

        // Adding a demo while the window is open shows that the button looks at the folder at each
        // click and does not keep the first result.
        window.database().folder().write("Soldat/Demos/cup final.sdm", "demo");
        int opened = 0;
        SetNextDialogDriver([&](CDialog& dialog) {
            // The cast relies on the player being the dialog that the replay button opens. The
            // player must also be closed in here, or the click below would not return.
            auto& player = static_cast<CDemoPlayerDlg&>(dialog);
            ++opened;
            EXPECT_EQ(player.m_strSoldatDir, window.soldatDir().c_str());
            EXPECT_EQ(player.m_listDemos.GetItemText(0, 0), "cup final");
            Click(player, IDCANCEL);
        });
        Click(dlg, IDC_REPLAY);
        // The checks inside the driver run only if a dialog opens. Without this count the test
        // would pass even if none did.
        EXPECT_EQ(opened, 1);
    });
}

}  // namespace
