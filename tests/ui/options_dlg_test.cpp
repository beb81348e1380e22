/*
 * Drives the options dialog as a user would and checks what it shows, what it returns and which
 * values it leaves in its members. Answers to message boxes and folder browsers are queued before
 * the click that needs them, and the test body itself runs as the queued driver of the modal
 * dialog. Whatever the dialog asked is recorded meanwhile and read back after it has closed. The
 * last test takes the same path through the main window, down to the bytes of the settings file.
 */
#include "ui/options_dlg.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fake_wine_prefix.h"
#include "platform/window/test_seams.h"
#include "support/environment_variable.h"
#include "support/main_window_fixture.h"

namespace {

const char kBrowserTitle[] = "Please select the folder where Soldat.exe is located:";

// Runs the dialog with `body` as the user; a dialog the body leaves open is cancelled.
INT_PTR RunOptions(COptionsDlg& dialog, const std::function<void()>& body)
{
    // The driver must be queued before DoModal, which returns only once the dialog is closed.
    // Cancel is clicked only if the dialog is still open, so a successful Save keeps its IDOK
    // result.
    SetNextDialogDriver([&](CDialog&) {
        body();
        if (dialog.IsWindowVisible()) Click(dialog, IDCANCEL);
    });
    return dialog.DoModal();
}

// Reads what the box shows, which may differ from the dialog's member until Save. The id must
// belong to a control of the dialog, as the pointer is used unchecked.
CString Text(CDialog& dialog, int id)
{
    return dialog.GetDlgItem(id)->GetWindowText();
}
// Replaces the whole text at once, without key events.
void Type(CDialog& dialog, int id, const char* text)
{
    dialog.GetDlgItem(id)->SetWindowText(text);
}

TEST(OptionsDlg, SaveAsksForTheDirectoryFirstThenForTheNickname)
{
    COptionsDlg dialog;
    // One answer for each of the two refused Saves: the first finds no directory, the second finds
    // a directory but no nickname.
    SetNextMessageBoxAnswer(IDOK);
    SetNextMessageBoxAnswer(IDOK);
    const INT_PTR result = RunOptions(dialog, [&] {
        Click(dialog, IDC_SAVE);
        Type(dialog, IDC_SOLDAT_DIR, "C:\\Soldat");
        Click(dialog, IDC_SAVE);
        EXPECT_TRUE(dialog.IsWindowVisible());
        // A refused Save leaves the typed text alone: no separator is added yet.
        EXPECT_EQ(Text(dialog, IDC_SOLDAT_DIR), "C:\\Soldat");
    });
    EXPECT_EQ(result, IDCANCEL);
    const auto shown = TakeShownMessageBoxes();
    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Select Soldat directory first");
    EXPECT_EQ(shown[1].text, "Select default nick first");
    for (const auto& box : shown) EXPECT_EQ(box.icon, MB_ICONINFORMATION);
}

// The box shows the directory as the Linux folder it is; Save completes what was typed
// with a separator, takes `~` for the home folder as a shell does, and keeps a directory
// left as it was shown in the form the settings had.
TEST(OptionsDlg, TheDirectoryIsShownAsALinuxFolderAndSavedWithASeparator)
{
    const FakeWinePrefix prefix;
    // The folder's spelling on disk matters: the setting C:\games\soldat is shown as Games/Soldat,
    // yet saved in its own lower case.
    prefix.writeOnC("Games/Soldat/Soldat.INI", "");
    const TempDir home;
    // With HOME pointing at a temporary folder, the expansion of `~` is known in advance. Only `~`
    // alone or before a slash is replaced; `~other/soldat` stays as typed.
    const EnvironmentVariable homeFolder("HOME", home.path());
    const struct {
        const char* setting;
        const char* typed;  // nothing: the box is left as it was shown
        std::string shown;
        std::string saved;
        // Differs from `shown` even for an untouched box when Save adds the separator:
        // C:\games\soldat is first shown without a final slash and afterwards with one.
        std::string shownAfterSave;
    } cases[] = {
        {"C:\\Games\\Soldat\\", nullptr, prefix.onC("Games/Soldat/"), "C:\\Games\\Soldat\\",
         prefix.onC("Games/Soldat/")},
        {"C:\\games\\soldat", nullptr, prefix.onC("Games/Soldat"), "C:\\games\\soldat\\",
         prefix.onC("Games/Soldat/")},
        {"/opt/soldat/", nullptr, "/opt/soldat/", "/opt/soldat/", "/opt/soldat/"},
        {"", "C:\\Games\\Soldat", "", "C:\\Games\\Soldat\\", prefix.onC("Games/Soldat/")},
        {"", "/opt/soldat", "", "/opt/soldat/", "/opt/soldat/"},
        {"C:\\Soldat\\", "~/soldat", prefix.onC("Soldat/"), home.file("soldat/"),
         home.file("soldat/")},
        {"", "~", "", home.path() + "/", home.path() + "/"},
        {"", "~other/soldat", "", "~other/soldat/", "~other/soldat/"},
        {"", "soldat", "", "soldat\\", "soldat/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + (c.typed ? c.typed : "(as shown)"));
        COptionsDlg dialog;
        // Save refuses an empty nickname, so one is given to let every case reach the directory
        // handling.
        dialog.m_strDefaultNick = "Major";
        // One check box is set and the other left alone, so the checks below would notice if Save
        // mixed them up.
        dialog.m_bBackupLogFiles = TRUE;
        dialog.m_strSoldatDir = c.setting;
        const INT_PTR result = RunOptions(dialog, [&] {
            EXPECT_EQ(Text(dialog, IDC_SOLDAT_DIR), c.shown.c_str());
            if (c.typed) Type(dialog, IDC_SOLDAT_DIR, c.typed);
            Click(dialog, IDC_SAVE);
            // The controls can still be read here: Save has accepted the values, but the driver is
            // still running inside DoModal.
            EXPECT_EQ(Text(dialog, IDC_SOLDAT_DIR), c.shownAfterSave.c_str());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_strSoldatDir, c.saved.c_str());
        EXPECT_EQ(dialog.m_bBackupLogFiles, TRUE);
        EXPECT_EQ(dialog.m_bJoinMultiple, FALSE);
    }
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(OptionsDlg, EnterInABoxNeitherSavesNorCloses)
{
    COptionsDlg dialog;
    dialog.m_strDefaultNick = "Major";
    dialog.m_strSoldatDir = "C:\\Soldat";
    const INT_PTR result = RunOptions(dialog, [&] {
        Type(dialog, IDC_DEFAULT_NICK, "Typed");
        // A key press that a box does not handle is passed on to its parent, where Enter could
        // press a default button. Both boxes are tried because each handles its own keys.
        for (int id : {IDC_DEFAULT_NICK, IDC_SOLDAT_DIR}) {
            auto* box = Control<QLineEdit>(dialog, id);
            box->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &enter);
            EXPECT_TRUE(dialog.IsWindowVisible());
        }
    });
    // The dialog was still open at the end of the body, so RunOptions cancelled it. The typed
    // nickname therefore never reached the member.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    EXPECT_EQ(dialog.m_strSoldatDir, "C:\\Soldat");
    EXPECT_EQ(dialog.m_strDefaultNick, "Major");
}

TEST(OptionsDlg, BrowsingChangesOnlyTheDirectory)
{
    COptionsDlg dialog;
    dialog.m_strDefaultNick = "Major";
    dialog.m_strSoldatDir = "/opt/soldat/";
    const INT_PTR result = RunOptions(dialog, [&] {
        Type(dialog, IDC_DEFAULT_NICK, "Typed");
        // No folder stands for a cancelled browser, which must leave the box as it was.
        SetNextFolder(std::nullopt);
        Click(dialog, IDC_BROWSE);
        EXPECT_EQ(Text(dialog, IDC_SOLDAT_DIR), "/opt/soldat/");
        // The chosen folder comes without a final separator, and the box shows it with one.
        SetNextFolder(CString("/games/Soldat"));
        Click(dialog, IDC_BROWSE);
        EXPECT_EQ(Text(dialog, IDC_SOLDAT_DIR), "/games/Soldat/");
        // Browsing must not refill the other boxes from the members, or the unsaved nickname would
        // be lost.
        EXPECT_EQ(Text(dialog, IDC_DEFAULT_NICK), "Typed");
        Click(dialog, IDC_SAVE);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strSoldatDir, "/games/Soldat/");
    EXPECT_EQ(dialog.m_strDefaultNick, "Typed");
    // Both browsers were opened, so the title is recorded twice, for the cancelled one too.
    EXPECT_EQ(TakeFolderBrowserTitles(), (std::vector<CString>{kBrowserTitle, kBrowserTitle}));
}

TEST(OptionsDlg, TheBrowserStartsInTheSoldatDirectoryElseDriveCElseTheHomeFolder)
{
    const FakeWinePrefix prefix;
    const std::string gameDir = prefix.writeOnC("Games/Soldat/Soldat.INI", "");
    TempDir home;
    const EnvironmentVariable homeFolder("HOME", home.path());
    const struct {
        const char* typed;
        bool driveC;
        std::string expected;
    } cases[] = {
        {"C:\\Games\\Soldat\\", true, prefix.onC("Games/Soldat")},
        {"C:\\games\\soldat", true, prefix.onC("Games/Soldat")},
        {"C:\\Missing\\", true, prefix.onC("")},
        {"", true, prefix.onC("")},
        {"C:\\Missing\\", false, home.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Moving drive C away cannot be undone by the later cases, so the case without it has to
        // stay last in the table.
        if (!c.driveC) std::filesystem::rename(prefix.onC(""), prefix.path() + "/moved");
        COptionsDlg dialog;
        RunOptions(dialog, [&] {
            Type(dialog, IDC_SOLDAT_DIR, c.typed);
            SetNextFolder(std::nullopt);
            Click(dialog, IDC_BROWSE);
        });
        TakeFolderBrowserTitles();
        // Start folders are compared without a final separator. The size check keeps a bare "/"
        // from becoming empty.
        std::string expected = c.expected;
        while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
        EXPECT_EQ(TakeFolderBrowserStartFolders(), std::vector<CString>{expected.c_str()});
    }
}

// The main window's Options button: Save takes the four values and writes the
// settings file, Cancel changes nothing.
TEST(OptionsDlg, TheMainWindowKeepsSavedOptionsOnly)
{
    // Both switches start with the opposite of the values expected after Save, so neither check
    // can pass by accident.
    MainWindowFixture window("DEFAULT_NICK=Major\r\nBACKUP_LOG_FILES=1\r\nJOIN_MULTIPLE=0\r\n");
    const std::string ini = window.database().folder().file("Fragora.INI");
    window.Run([&](CFragoraDlg& dlg) {
        // Read with the window already open, so that only the cancelled dialog could make a
        // difference.
        const std::string before = TempDir::read(ini);
        SetNextDialogDriver([](CDialog& options) {
            Type(options, IDC_DEFAULT_NICK, "Cancelled");
            Click(options, IDCANCEL);
        });
        Click(dlg, IDC_OPTIONS);
        EXPECT_EQ(dlg.m_settings.strDefaultNick, "Major");
        EXPECT_EQ(TempDir::read(ini), before);

        // Each opening of the dialog needs its own driver, queued before the button is clicked.
        SetNextDialogDriver([](CDialog& options) {
            Type(options, IDC_DEFAULT_NICK, "Anna");
            Type(options, IDC_SOLDAT_DIR, "D:\\Games\\Soldat");
            // A click toggles the box: backup goes from 1 to 0 and joining from 0 to 1.
            Click(options, IDC_BACKUP_LOG_FILES);
            Click(options, IDC_JOIN_MULTIPLE);
            Click(options, IDC_SAVE);
        });
        Click(dlg, IDC_OPTIONS);
        EXPECT_EQ(dlg.m_settings.strDefaultNick, "Anna");
        EXPECT_EQ(dlg.m_settings.strSoldatDir, "D:\\Games\\Soldat\\");
        EXPECT_EQ(dlg.m_settings.bBackupLogFiles, 0);
        EXPECT_EQ(dlg.m_settings.bJoinMultiple, 1);
    });
    // The window's own section (its last view) follows the settings.
    const std::string written = TempDir::read(ini);
    // Compares everything before the view section byte for byte, including the order of the keys
    // and the CRLF line ends.
    EXPECT_EQ(written.substr(0, written.find("[VIEW]")),
              "[FRAGORA]\r\nFIRST_START=0\r\nSOLDAT_DIR=D:\\Games\\Soldat\\\r\n"
              "DEFAULT_NICK=Anna\r\nBACKUP_LOG_FILES=0\r\nJOIN_MULTIPLE=1\r\n");
}

}  // namespace
