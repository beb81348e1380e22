/*
 * Checks renaming a nickname in the stored kills, both through the options and rename dialogs and
 * by calling RenameNickInKills directly. Dialogs and message boxes are modal, so a test queues its
 * dialog drivers and answers before the call that opens them, and afterwards takes the list of
 * boxes shown. The stored kills are then compared as winner>loser pairs, which shows both what was
 * renamed and what was left alone.
 */
#include "ui/update_nick_dlg.h"

#include <gtest/gtest.h>
#include <QProcess>

#include <string>
#include <vector>

#include "db/kill_db.h"
#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"
#include "support/test_database.h"
#include "ui/options_dlg.h"

namespace {

using Strings = std::vector<std::string>;

const char kQuestion[] = "Really want to rename the old nickname in the kill logs?";

// "Major" occurs in three kills, one of them as winner and loser at once, so a rename must report
// 3 and not 4. "Major2x" begins with the same letters and must stay as it is, and "O'Neil" brings
// a quote into the SQL.
const std::vector<TestKill> kKills = {
    {20240105, 90700, "Major", "Bob", "Ak-74"},
    {20240105, 90710, "Bob", "Major", "Barrett M82A1"},
    {20240105, 90720, "Major", "Major", "Grenade"},
    {20240105, 90730, "Anna", "Bob", "Ak-74"},
    {20240105, 90740, "O'Neil", "Major2x", "Ruger 77"},
    {20240105, 90750, "Bob", "O'Neil", "Ruger 77"},
};

// Every kill as winner>loser, in the order stored.
Strings Kills(const TestDatabase& database)
{
    return database.QueryColumn("SELECT winner || '>' || loser FROM kill ORDER BY " +
                                TestDatabase::StoredOrder());
}

// Opens the options with `defaultNick`, presses its rename button and lets
// `user` answer the rename dialog.
void RenameFromOptions(const char* defaultNick, std::function<void(CDialog&)> user)
{
    COptionsDlg options;
    options.m_strDefaultNick = defaultNick;
    // Drivers are used in the order they are queued. This one runs inside options.DoModal(); its
    // click on the rename button opens the second dialog, which takes `user`. Once that closes,
    // the click on Cancel lets DoModal return.
    SetNextDialogDriver([&](CDialog&) {
        Click(options, IDC_RENAME_OLD_NICK);
        Click(options, IDCANCEL);
    });
    SetNextDialogDriver(std::move(user));
    EXPECT_EQ(options.DoModal(), IDCANCEL);
}

void Type(CDialog& dialog, int id, const std::string& text)
{
    dialog.GetDlgItem(id)->SetWindowText(text.c_str());
}

Strings Entries(const CComboBox& combo)
{
    Strings entries;
    for (int i = 0; i < combo.GetCount(); ++i) entries.push_back(combo.GetLBText(i).str());
    return entries;
}

class UpdateNickTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.Connect());
        m_database.InsertKills(kKills);
    }
    // theKillDb is shared by the whole program, so the connection must not stay open for the next
    // test.
    void TearDown() override { theKillDb.Close(); }

    // The `::` is needed because this member hides the free function of the same name.
    Strings Kills() const { return ::Kills(m_database); }

    TestDatabase m_database;
};

TEST(UpdateNick, RenamesAsKillerAndAsVictimOnAWorkerAndRefreshesTheLists)
{
    struct Case {
        const char* oldNick;
        const char* newNick;
        Strings kills;
        std::string message;
        UINT icon;
    };
    // The cases run one after another on the same database, so each expected list includes the
    // renames before it. The name "D'Arcy '--" holds quotes and an SQL comment mark, and has to be
    // stored exactly as typed. A nickname that no kill holds is no error: the kills stay the same
    // and the message has no icon.
    const Case cases[] = {
        {"Major",
         "Major2",
         {"Major2>Bob", "Bob>Major2", "Major2>Major2", "Anna>Bob", "O'Neil>Major2x", "Bob>O'Neil"},
         "Old nickname successfully renamed in 3 kills.",
         MB_ICONINFORMATION},
        {"O'Neil",
         "D'Arcy '--",
         {"Major2>Bob", "Bob>Major2", "Major2>Major2", "Anna>Bob", "D'Arcy '-->Major2x",
          "Bob>D'Arcy '--"},
         "Old nickname successfully renamed in 2 kills.",
         MB_ICONINFORMATION},
        {"Nobody",
         "Somebody",
         {"Major2>Bob", "Bob>Major2", "Major2>Major2", "Anna>Bob", "D'Arcy '-->Major2x",
          "Bob>D'Arcy '--"},
         "No kill holds the old nickname ''Nobody'': nothing was renamed.",
         0},
    };
    MainWindowFixture window;
    window.database().InsertKills(kKills);
    window.Run([&](CFragoraDlg& dlg) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.oldNick);
            // The first answer is for the question, the second for the box that reports the
            // result.
            SetNextMessageBoxAnswer(IDYES);
            SetNextMessageBoxAnswer(IDOK);
            RenameFromOptions(c.oldNick, [&](CDialog& dialog) {
                EXPECT_EQ(dialog.GetDlgItem(IDC_OLD_NICK)->GetWindowText(), c.oldNick);
                Type(dialog, IDC_NEW_NICK, c.newNick);
                Click(dialog, IDOK);
            });
            // The dialogs can be closed before the worker has finished, so the kills and the boxes
            // are read only once the window is idle.
            ASSERT_TRUE(WaitUntilIdle(dlg));
            EXPECT_EQ(Kills(window.database()), c.kills);
            const auto shown = TakeShownMessageBoxes();
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].text, kQuestion);
            EXPECT_EQ(shown[0].buttons, MB_YESNO);
            EXPECT_EQ(shown[0].icon, MB_ICONQUESTION);
            EXPECT_EQ(shown[1].text, c.message);
            EXPECT_EQ(shown[1].icon, c.icon);
        }
        // The list must have been read again after the renames: "Major" and "O'Neil" are gone and
        // their new names are there, while "Major2x", who only ever lost, is not among the
        // winners.
        EXPECT_EQ(Entries(dlg.m_cbWinner), (Strings{"Anna", "Bob", "D'Arcy '--", "Major2"}));
        EXPECT_EQ(dlg.m_progress.GetWindowText(), "Ready");
    });
}

TEST_F(UpdateNickTest, EmptyBoxesAndNoKeepTheDialogOpen)
{
    const Strings before = Kills();
    // One answer is enough: the two tries with an empty box must be turned down without asking
    // anything, and only the third reaches the question.
    SetNextMessageBoxAnswer(IDNO);
    RenameFromOptions("Major", [&](CDialog& dialog) {
        Type(dialog, IDC_NEW_NICK, "Major2");
        Type(dialog, IDC_OLD_NICK, "");
        Click(dialog, IDOK);
        EXPECT_TRUE(dialog.IsWindowVisible());
        Type(dialog, IDC_NEW_NICK, "");
        Type(dialog, IDC_OLD_NICK, "Major");
        Click(dialog, IDOK);
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_TRUE(TakeShownMessageBoxes().empty());

        // The box cuts the 70 characters to 64. After the answer No the dialog must still hold
        // both names, so the user can correct them; the click on Cancel then closes it.
        Type(dialog, IDC_NEW_NICK, std::string(70, 'n'));
        Click(dialog, IDOK);
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(dialog.GetDlgItem(IDC_NEW_NICK)->GetWindowText(), std::string(64, 'n').c_str());
        EXPECT_EQ(dialog.GetDlgItem(IDC_OLD_NICK)->GetWindowText(), "Major");
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(Kills(), before);
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kQuestion);
}

TEST_F(UpdateNickTest, ARenameThatFailsHalfwayRenamesNothing)
{
    // The winners' statement succeeds, the losers' is refused.
    m_database.RefuseUpdates("kill", "OLD.loser <> NEW.loser");
    const Strings before = Kills();
    SetNextMessageBoxAnswer(IDOK);
    // The new name comes first, the old one second.
    RenameNickInKills("Major2", "Major");
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Error while renaming.");
    EXPECT_EQ(Kills(), before);
    // The counts in kill_count have to be restored too: "Major" won two kills, against Bob and
    // against himself, and both must still be counted under the old name.
    EXPECT_EQ(m_database.QueryInt("SELECT SUM(kills) FROM kill_count WHERE winner='Major'"), 2);

    // The database is usable again: the next rename goes through whole.
    m_database.Exec("DROP TRIGGER refuse_update_kill" +
                    CString(TestDatabase::Engine() == SqlEngine::SQLite ? "" : " ON kill"));
    SetNextMessageBoxAnswer(IDOK);
    RenameNickInKills("Major2", "Major");
    EXPECT_EQ(TakeShownMessageBoxes().at(0).text, "Old nickname successfully renamed in 3 kills.");
    // The kill with the name on both sides is one row, so the count is 3.
    EXPECT_EQ(
        m_database.QueryInt("SELECT COUNT(*) FROM kill WHERE winner='Major2' OR loser='Major2'"),
        3);
}

// Another process holding the database file's import lock, as an import on another
// computer does.
class ImportElsewhere {
public:
    explicit ImportElsewhere(const TestDatabase& database)
    {
        // The script asks for a write lock on a single byte without waiting. If the lock cannot be
        // had, Python stops with an error and "held" is not printed. The lock lasts as long as the
        // script does, and the script lives until its input is closed.
        const QString holder = QString(
                                   "import fcntl, os, struct, sys\n"
                                   "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                                   "fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hhqqi', "
                                   "fcntl.F_WRLCK, 0, %1, 1, 0))\n"
                                   "print('held', flush=True)\n"
                                   "sys.stdin.read()\n")
                                   .arg(kImportLockByte);
        m_holder.start("python3", {"-c", holder, QString::fromStdString(database.file())});
        // Waiting for the word makes sure the lock is in place before the constructor returns;
        // otherwise the rename could run ahead of it.
        EXPECT_TRUE(m_holder.waitForReadyRead(30000));
        EXPECT_EQ(m_holder.readAll().trimmed(), "held");
    }
    ~ImportElsewhere() { End(); }
    // Closing the input ends the script's read, and with the process the lock goes too. Waiting
    // for its end matters because the next rename would otherwise still find the lock. The
    // destructor calls this as well, so the process also ends when a test stops early.
    void End()
    {
        m_holder.closeWriteChannel();
        m_holder.waitForFinished();
    }

private:
    QProcess m_holder;
};

// A rename neither waits for an import nor is cancelled by one: while an import runs
// elsewhere it renames nothing and says why; afterwards it goes through.
TEST_F(UpdateNickTest, ARenameWhileAnImportRunsElsewhereIsRefusedInWords)
{
    ImportElsewhere import(m_database);
    const Strings before = Kills();
    SetNextMessageBoxAnswer(IDOK);
    RenameNickInKills("Major2", "Major");
    EXPECT_EQ(TakeShownMessageBoxes().at(0).text,
              "An import into this database is running, perhaps on another computer. Please "
              "rename the nickname when it has finished.");
    EXPECT_EQ(Kills(), before);

    import.End();
    SetNextMessageBoxAnswer(IDOK);
    RenameNickInKills("Major2", "Major");
    EXPECT_EQ(TakeShownMessageBoxes().at(0).text, "Old nickname successfully renamed in 3 kills.");
}

TEST_F(UpdateNickTest, EachFailedStatementIsReported)
{
    // With the connection closed, both the winners' and the losers' statement fail, and each shows
    // its own box; hence two answers are queued.
    theKillDb.Close();
    SetNextMessageBoxAnswer(IDOK);
    SetNextMessageBoxAnswer(IDOK);
    RenameNickInKills("Major2", "Major");
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, "Error while renaming.");
        EXPECT_EQ(box.icon, 0u);
    }
}

}  // namespace
