/*
 * Runs dialogs built from numbered templates and checks their layout, data exchange, key handling
 * and message routing. Most tests hand a lambda to DriveModal, which runs it while the dialog is
 * up and returns the dialog's result; members filled by the exchange are checked after that
 * return. Controls are reached by number with GetDlgItem, or as Qt widgets through Control, by the
 * object name control_ plus the number.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <cmath>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/test_seams.h"

namespace {

// Gives nullptr when no child has that name. GetWidget() is dereferenced, so the dialog must have
// its window when this is called.
QWidget* Control(CDialog& dialog, const char* name)
{
    return dialog.GetWidget()->findChild<QWidget*>(name);
}

// Halves go away from zero: 2.5 gives 3, where a plain cast would give 2.
int Rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

TEST(WindowDialog, UnknownTemplateShowsNothingAndGivesMinusOne)
{
    // Without a queued driver, showing a window here would abort the test program.
    CDialog dialog(999);
    EXPECT_EQ(dialog.DoModal(), -1);
    CDialogTemplate missing;
    EXPECT_FALSE(missing.Load(999));
    EXPECT_TRUE(missing.Load(146));
}

TEST(WindowDialog, ControlsArePlacedInDialogUnitsOfTheChosenFont)
{
    for (const char* face : {"DejaVu Sans", ""}) {
        CDialogTemplate dialogTemplate;
        ASSERT_TRUE(dialogTemplate.Load(146));
        dialogTemplate.SetFont(face, 10);
        CDialog dialog(146);
        // The font has to be set on the template before this call, since the dialog is laid out
        // from the template it is given here.
        dialog.InitModalIndirect(dialogTemplate);
        DriveModal(dialog, [&](CDialog& shown) {
            const QFont font = shown.GetWidget()->font();
            // QFontInfo tells which font was really matched, while QFont would only repeat what
            // was asked for.
            EXPECT_EQ(QFontInfo(font).pointSize(), 10) << face;
            const QString expectedFamily =
                *face ? QString(face) : QFontInfo(QApplication::font()).family();
            EXPECT_EQ(QFontInfo(font).family().toStdString(), expectedFamily.toStdString());
            const QFontMetrics metrics(font);
            // The average width of the 52 letters, rounded in integer arithmetic: dividing by 26
            // gives twice the average, and adding 1 before halving rounds it. An advance of 390
            // gives 15, then 16, then 8.
            const double width =
                (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                     26 +
                 1) /
                2;
            const double height = metrics.height();
            EXPECT_EQ(shown.GetWidget()->objectName(), "dialog_146");
            // A horizontal dialog unit is a quarter of width, a vertical one an eighth of height.
            // With width 8 and height 16, 165 x 59 units become 330 x 118 pixels.
            EXPECT_EQ(shown.GetWidget()->size(),
                      QSize(Rounded(165 * width / 4), Rounded(59 * height / 8)));
            // NEW nickname box: 60, 20, 100 x 12 dialog units.
            QWidget* box = Control(shown, "control_1029");
            ASSERT_NE(box, nullptr);
            // Position and size are each rounded on their own, so the expected right edge is the
            // sum of two rounded values.
            EXPECT_EQ(box->geometry(), QRect(Rounded(60 * width / 4), Rounded(20 * height / 8),
                                             Rounded(100 * width / 4), Rounded(12 * height / 8)));
            EXPECT_NE(Control(shown, "control_1"), nullptr);
            EXPECT_EQ(shown.GetDlgItem(1)->GetWindowText(), "&OK");
            EXPECT_EQ(shown.GetDlgItem(1030)->GetDlgCtrlID(), 1030);
            EXPECT_EQ(shown.GetWindowText(), "Update old nickname to new one");
        });
    }
}

// Exchanges members with the controls of template 139, logs each command and closes itself when
// command 1025 arrives.
class ExchangeDialog : public CDialog {
public:
    ExchangeDialog() : CDialog(139) {}
    CString m_strDir;
    CString m_strNick;
    BOOL m_bBackup = FALSE;
    // Starts opposite to m_bBackup, so that one click on each box tests both switching on and
    // switching off.
    BOOL m_bJoin = TRUE;
    CEdit m_editDir;
    std::vector<int> commands;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The same list serves both directions: members to controls when the dialog opens,
        // controls to members when it ends with OK.
        DDX_Control(pDX, 1020, m_editDir);
        DDX_Check(pDX, 1023, m_bBackup);
        DDX_Text(pDX, 1015, m_strNick);
        // Must directly follow the DDX_Text of the same control. The limit also reaches the edit
        // field as its maxLength.
        DDV_MaxChars(pDX, m_strNick, 5);
        DDX_Check(pDX, 1024, m_bJoin);
        DDX_Text(pDX, 1020, m_strDir);
    }
    BOOL OnCommand(int id) override
    {
        commands.push_back(id);
        // Returning TRUE ends the handling here; the other ids go on to CDialog after being
        // logged.
        if (id == 1025) {
            OnOK();
            return TRUE;
        }
        return CDialog::OnCommand(id);
    }
};

TEST(WindowDialog, DataExchangeRunsBothWaysAndButtonsReachTheirHandler)
{
    ExchangeDialog dialog;
    // A hexadecimal escape runs on through all hex digits that follow, so the letter after \xE9
    // must not be one.
    dialog.m_strDir = "C:\\Games\\\xE9t\xE9";  // Latin-1 bytes survive the round trip
    dialog.m_strNick = "Major";
    const INT_PTR result = DriveModal(dialog, [](CDialog& shown) {
        auto& self = static_cast<ExchangeDialog&>(shown);
        // The bound member and the lookup by name must lead to the same widget.
        EXPECT_EQ(self.m_editDir.GetWidget(), Control(shown, "control_1020"));
        EXPECT_EQ(static_cast<CButton*>(shown.GetDlgItem(1024))->GetCheck(), BST_CHECKED);
        auto* nick = qobject_cast<QLineEdit*>(Control(shown, "control_1015"));
        EXPECT_EQ(nick->text(), "Major");
        EXPECT_EQ(nick->maxLength(), 5);
        // Five characters, which just fits the limit set by DDV_MaxChars.
        nick->setText("Minor");
        qobject_cast<QAbstractButton*>(Control(shown, "control_1023"))->click();
        qobject_cast<QAbstractButton*>(Control(shown, "control_1024"))->click();
        // Has to come last: it ends the dialog through OnOK, which copies the changed controls
        // back to the members.
        qobject_cast<QAbstractButton*>(Control(shown, "control_1025"))->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strDir, "C:\\Games\\\xE9t\xE9");
    EXPECT_EQ(dialog.m_strNick, "Minor");
    EXPECT_TRUE(dialog.m_bBackup);
    EXPECT_FALSE(dialog.m_bJoin);
    EXPECT_EQ(dialog.commands, (std::vector<int>{1023, 1024, 1025}));
    EXPECT_EQ(dialog.m_editDir.GetSafeHwnd(), nullptr);  // the window is gone after the run
}

TEST(WindowDialog, KeysAndCloseBoxEndTheDialogThroughItsHandlers)
{
    struct Case {
        int templateId;
        const char* control;  // where the key is pressed; nullptr: the close box
        int key;
        INT_PTR expected;
    };
    const Case cases[] = {
        {141, "control_1028", Qt::Key_Return, IDOK},
        {141, "control_1028", Qt::Key_Escape, IDCANCEL},
        {141, nullptr, 0, IDCANCEL},
        {102, "control_1001", Qt::Key_Return, IDOK},  // typed into the combo box's field
        {102, "control_1007", Qt::Key_Return, IDOK},
    };
    for (const Case& c : cases) {
        CDialog dialog(c.templateId);
        const INT_PTR result = DriveModal(dialog, [&](CDialog& shown) {
            if (!c.control) {
                shown.GetWidget()->close();
                return;
            }
            QWidget* target = Control(shown, c.control);
            // A composite control such as the combo box passes its focus to an inner field, which
            // is where a typed key would arrive.
            if (QWidget* proxy = target->focusProxy()) target = proxy;
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        });
        EXPECT_EQ(result, c.expected)
            << c.templateId << " " << (c.control ? c.control : "close box");
    }
    CDialog ended(141);
    // A value that belongs to no button comes back from the run unchanged.
    EXPECT_EQ(DriveModal(ended, [](CDialog& shown) { shown.EndDialog(42); }), 42);
}

// Posts itself a private message at the start and counts where it turns up; it either answers
// WM_HELP or lets it pass.
class PostingDialog : public CDialog {
public:
    static constexpr UINT kPrivate = WM_USER + 12;
    PostingDialog() : CDialog(145) {}
    int pretranslated = 0;
    // Counts private messages that got as far as WindowProc. It stays 0 as long as
    // PreTranslateMessage consumes them.
    int dispatched = 0;
    int helpRequests = 0;
    // When false, WM_HELP falls through to CDialog::WindowProc, which passes it to the owner.
    bool answerHelp = true;

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != kPrivate) return CDialog::PreTranslateMessage(msg);
        ++pretranslated;
        // TRUE marks the message as dealt with, so it is not dispatched to WindowProc.
        return TRUE;
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Posted, not sent, so that it passes through the message loop and PreTranslateMessage; a
        // sent message would go straight to WindowProc.
        PostMessage(kPrivate);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kPrivate) ++dispatched;
        if (message == WM_HELP && answerHelp) {
            ++helpRequests;
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

TEST(WindowDialog, PostedMessageIsHandledInPreTranslationAndHelpGoesToTheOwner)
{
    PostingDialog outer;
    DriveModal(outer, [&](CDialog&) {
        // The posted message is handled only while events are processed, so the test has to wait
        // for it.
        EXPECT_TRUE(ProcessEventsUntil([&] { return outer.pretranslated == 1; }));
        EXPECT_EQ(outer.dispatched, 0);

        // Opened while outer is still running, which makes outer the owner that gets the
        // unanswered WM_HELP.
        PostingDialog inner;
        inner.answerHelp = false;
        DriveModal(inner, [](CDialog& shown) { shown.SendMessage(WM_HELP); });
        EXPECT_EQ(outer.helpRequests, 1);

        // Answers the request itself, so outer's count must stay at 1.
        PostingDialog answering;
        DriveModal(answering, [](CDialog& shown) { shown.SendMessage(WM_HELP); });
        EXPECT_EQ(answering.helpRequests, 1);
        EXPECT_EQ(outer.helpRequests, 1);
    });
}

}  // namespace
