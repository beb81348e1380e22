// The main window on a light and on a dark desktop palette: the lists, separators and
// view buttons take the desktop's colours, and every row, coloured by skill or not,
// reads on the background it is drawn on.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeWidget>

#include "support/drawn_colours.h"
#include "support/main_window_fixture.h"
#include "tests/stats/statistics_fixture.h"

namespace {

QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Dark, QColor(35, 35, 35));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    return dark;
}

// Major's kills and deaths give one weapon of each skill colour, and one weapon
// nothing is counted for.
void InsertEverySkillColour(const TestDatabase& database)
{
    std::vector<TestKill> kills;
    int time = 100000;
    const auto add = [&](const char* winner, const char* loser, const char* weapon, int times) {
        for (int i = 0; i < times; ++i) kills.push_back({20240101, time++, winner, loser, weapon});
    };
    add("Major", "Bob", "Minigun", 11), add("Bob", "Major", "Minigun", 1);  // 91.7: turquoise
    add("Major", "Bob", "M79", 9), add("Bob", "Major", "M79", 1);           // 90: green
    add("Major", "Bob", "Ak-74", 3), add("Bob", "Major", "Ak-74", 1);       // 75: yellow
    add("Major", "Bob", "Spas-12", 2), add("Bob", "Major", "Spas-12", 1);   // 66.7: orange
    add("Bob", "Major", "Knife", 1);                                        // -100: red
    add("Major", "Bob", "Barrett", 1);                                      // 100: plain
    add("Bob", "Cid", "Chainsaw", 1);                                       // nothing: dimmed
    database.InsertKills(kills);
}

QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void ExpectReadableOn(const QPalette& palette)
{
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(palette);
    MainWindowFixture window;
    InsertEverySkillColour(window.database());
    window.Run([&](CFragoraDlg& dlg) {
        dlg.m_bFilterWinner = TRUE;
        dlg.m_cbWinner.SetWindowText("Major");
        RunChain(dlg, StatisticsThreadProc);

        auto* weapons = Control<QTreeWidget>(dlg, IDC_WEAPONS);
        weapons->clearSelection();
        weapons->setCurrentItem(nullptr);
        ASSERT_EQ(weapons->topLevelItemCount(), 7);
        const QImage list = Grab(weapons->viewport());
        for (int row = 0; row < weapons->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = weapons->topLevelItem(row);
            SCOPED_TRACE(item->text(0).toStdString());
            const DrawnColours drawn = DrawnColoursIn(list, weapons->visualItemRect(item));
            EXPECT_GE(drawn.contrast, kReadableContrast);
        }
        // Below the rows the list shows the desktop's background.
        const QRect lastRow = weapons->visualItemRect(weapons->topLevelItem(6));
        ASSERT_LT(lastRow.bottom() + 4, list.height());
        EXPECT_EQ(list.pixel(2, list.height() - 3), palette.color(QPalette::Base).rgb());

        // The separator lines stand out from the window around them.
        int lines = 0;
        for (QFrame* frame : ControlWidget(dlg, IDC_WEAPONS)->window()->findChildren<QFrame*>()) {
            if (frame->frameShape() != QFrame::Box || !frame->isVisible()) continue;
            ++lines;
            const DrawnColours drawn = DrawnColoursIn(Grab(frame), frame->rect());
            // A line inside the window's own colour: the two colours of the frame differ.
            EXPECT_GE(drawn.contrast, 3.0);
        }
        EXPECT_EQ(lines, 2);

        // The view shown is told from the other at a glance, and its caption reads.
        const DrawnColours chosen = DrawnColoursIn(Grab(ControlWidget(dlg, IDC_MODE_WEAPONS)),
                                                   ControlWidget(dlg, IDC_MODE_WEAPONS)->rect());
        const DrawnColours other = DrawnColoursIn(Grab(ControlWidget(dlg, IDC_MODE_ENEMIES)),
                                                  ControlWidget(dlg, IDC_MODE_ENEMIES)->rect());
        EXPECT_GE(ContrastRatio(ColourValue(chosen.background), ColourValue(other.background)),
                  2.0);
        EXPECT_GE(chosen.contrast, 3.0);
        EXPECT_GE(other.contrast, kReadableContrast);
    });
}

TEST(DesktopPalette, TheWindowReadsOnALightDesktop)
{
    ExpectReadableOn(QStyleFactory::create("Fusion")->standardPalette());
}

TEST(DesktopPalette, TheWindowReadsOnADarkDesktop)
{
    ExpectReadableOn(DarkPalette());
}

TEST(DesktopPalette, TheListsExplainTheirRowColours)
{
    MainWindowFixture window;
    window.Run([&](CFragoraDlg& dlg) {
        for (int id : {IDC_WEAPONS, IDC_ENEMIES}) {
            const QString legend = ControlWidget(dlg, id)->toolTip();
            for (const char* colour :
                 {"turquoise", "green", "yellow", "orange", "red", "plain", "dimmed"}) {
                EXPECT_TRUE(legend.contains(colour)) << id << ": " << colour;
            }
            EXPECT_EQ(ControlWidget(dlg, id)->accessibleDescription(), legend);
        }
    });
}

}  // namespace
