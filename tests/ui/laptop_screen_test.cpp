// On a 1366x768 laptop screen at every usual scale (1, 1.5 and 2, set by the
// test's environment) the main window, the demo player, the readme and the skill
// chart open inside the screen with each of their controls inside the window;
// the dialogs may be made taller, their lists or text taking the room.
#include <gtest/gtest.h>
#include <QChartView>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"
#include "support/temp_dir.h"
#include "ui/demo_player_dlg.h"
#include "ui/readme_dlg.h"

namespace {

QRect FreeScreen()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The window, a caption bar of two text lines above it included, fits the
// screen (where it goes is the window manager's choice), and every control that
// shows lies inside the window.
void ExpectOnScreen(QWidget* window, const char* name)
{
    SCOPED_TRACE(name);
    const int caption = 2 * window->fontMetrics().height();
    const QSize frame = window->size() + QSize(0, caption);
    EXPECT_TRUE(frame.width() <= FreeScreen().width() && frame.height() <= FreeScreen().height())
        << "window " << frame.width() << "x" << frame.height() << " on a free screen of "
        << FreeScreen().width() << "x" << FreeScreen().height();
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden()) continue;
        EXPECT_TRUE(window->rect().contains(control->geometry()))
            << control->objectName().toStdString();
    }
}

// Taller by `more` pixels: the list grows by as much, the buttons keep their
// distance from the bottom.
void ExpectListTakesTheRoom(CDialog& dialog, int listId, int buttonId)
{
    QWidget* window = dialog.GetWidget();
    QWidget* list = ControlWidget(dialog, listId);
    QWidget* button = ControlWidget(dialog, buttonId);
    const int listHeight = list->height();
    const int buttonGap = window->height() - button->y();
    window->resize(window->width(), window->height() + 100);
    EXPECT_EQ(list->height(), listHeight + 100);
    EXPECT_EQ(window->height() - button->y(), buttonGap);
}

}  // namespace

TEST(LaptopScreen, TheScreenIsTheLaptopsAtTheTestsScale)
{
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Pixels of the screen are whole at every scale.
    EXPECT_NEAR(screen.width() * scale, 1366, scale);
    EXPECT_NEAR(screen.height() * scale, 768, scale);
}

TEST(LaptopScreen, TheMainWindowAndItsChartFitAndItsListsTakeTheRoom)
{
    MainWindowFixture window;
    window.database().InsertKills(
        {{20240101, 120000, "Major", "Bob", "Ak-74"}, {20240102, 120000, "Bob", "Major", "Ak-74"}});
    window.Run([](CFragoraDlg& dlg) {
        ExpectOnScreen(dlg.GetWidget(), "main window");
        dlg.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetWidget()));
        QTest::keyClick(dlg.GetWidget(), Qt::Key_F2);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        QWidget* chart = nullptr;
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return (chart = dlg.GetWidget()->findChild<QWidget*>("trend_chart")) != nullptr;
        }));
        ExpectOnScreen(chart, "chart");
        delete chart;
        ExpectListTakesTheRoom(dlg, IDC_WEAPONS, IDCANCEL);
        EXPECT_EQ(ControlWidget(dlg, IDC_ENEMIES)->geometry().bottom(),
                  ControlWidget(dlg, IDC_TOTAL)->geometry().bottom());
    });
}

TEST(LaptopScreen, TheDemoPlayerFitsAndItsListTakesTheRoom)
{
    TempDir game;
    game.write("Demos/cup.sdm", "demo");
    CDemoPlayerDlg dialog;
    dialog.m_strSoldatDir = (game.path() + "/").c_str();
    SetNextDialogDriver([&](CDialog&) {
        ExpectOnScreen(dialog.GetWidget(), "demo player");
        ExpectListTakesTheRoom(dialog, IDC_DEMOS, IDCANCEL);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(LaptopScreen, TheReadmeFitsAndItsTextTakesTheRoom)
{
    CReadmeDlg dialog;
    SetNextDialogDriver([&](CDialog&) {
        ExpectOnScreen(dialog.GetWidget(), "readme");
        QWidget* window = dialog.GetWidget();
        QWidget* text = ControlWidget(dialog, IDC_README_TEXT);
        const int margin = window->height() - text->geometry().bottom();
        window->resize(window->width(), window->height() + 100);
        EXPECT_EQ(window->height() - text->geometry().bottom(), margin);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
