// Copy, CSV export, sorting and the colours' legend from the main window's lists.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTest>
#include <filesystem>

#include "platform/local_time.h"
#include "support/csv_reader.h"
#include "support/limited_space.h"
#include "tests/ui/list_menu.h"

namespace {

// A nickname and a weapon with a double quote, a comma and a Latin-1 byte (0xE9).
const char kRene[] = "Ren\xE9 \"the\", Great";
const char kKnife[] = "Knife \"Bowie\", caf\xE9";

// Major: 3 kills and 1 death with the Ak-74 (75.0), one kill with the knife
// (100.0). Ren\xE9: killed Major twice, killed once; Bob: 1 and 3.
void InsertKills(TestDatabase& database)
{
    database.InsertKills({{20240101, 120000, "Major", "Bob", "Ak-74"},
                          {20240101, 120100, "Major", "Bob", "Ak-74"},
                          {20240101, 120200, "Major", "Bob", "Ak-74"},
                          {20240101, 120300, "Bob", "Major", "Ak-74"},
                          {20240101, 120400, "Major", kRene, kKnife},
                          {20240101, 120500, kRene, "Major", "Barrett"},
                          {20240101, 120600, kRene, "Major", "Barrett"}});
}

// The weapon view as shown: by skill, the total row last.
const char kWeaponView[] =
    "Weapon\tWinner\tLoser\tSuicides\tSkill\n"
    "Knife \"Bowie\", caf\xE9\t1\t0\t0\t100.0\n"
    "Ak-74\t3\t1\t0\t75.0\n"
    "Barrett\t0\t2\t0\t-100.0\n"
    "Total\t4\t3\t0\t57.1\n";

std::string ClipboardBytes()
{
    return QGuiApplication::clipboard()->text().toLatin1().toStdString();
}

void ShowTopEnemies(CFragoraDlg& dlg, int expectedRows)
{
    Click(dlg, IDC_MODE_ENEMIES);
    ASSERT_TRUE(WaitUntilIdle(dlg));
    ASSERT_EQ(dlg.m_listEnemies.GetItemCount(), expectedRows);
}

std::string Today()
{
    return CTime::GetCurrentTime().Format("%Y-%m-%d").str();
}

}  // namespace

TEST(ListActions, CtrlCCopiesTheWeaponViewAsShownFromEitherList)
{
    MainWindowFixture window;
    InsertKills(window.database());
    window.Run([](CFragoraDlg& dlg) {
        for (int list : {IDC_WEAPONS, IDC_TOTAL}) {
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(ControlWidget(dlg, list), Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(ClipboardBytes(), kWeaponView) << "list " << list;
        }
        // Copying chooses no row.
        EXPECT_EQ(dlg.m_listWeapons.GetSelectionMark(), -1);
    });
}

TEST(ListActions, MenuOffersCopyCopyAllExportAndChartAndCopiesTheChosenRows)
{
    MainWindowFixture window;
    InsertKills(window.database());
    window.Run([](CFragoraDlg& dlg) {
        ShowTopEnemies(dlg, 2);
        TakeShownMenus();
        // A right click selects the row under the mouse, as in every list.
        const QPoint second = RowPoint(dlg, IDC_ENEMIES, 1);
        QTest::mouseClick(Control<QTreeWidget>(dlg, IDC_ENEMIES)->viewport(), Qt::LeftButton,
                          Qt::NoModifier, second);
        ChooseFromMenu(dlg, IDC_ENEMIES, second, ID_LIST_COPY);
        const auto menus = TakeShownMenus();
        ASSERT_EQ(menus.size(), 1U);
        const std::vector<CString> commands = {"&Copy\tCtrl+C",   "Copy &all",
                                               "&Export as CSV...", "Sort &by",
                                               "Enemy",             "Kills",
                                               "Deaths",            "Skill",
                                               "What the c&olours mean", "&Skill over time...\tF2"};
        EXPECT_EQ(menus[0], commands);
        const std::string header = "Enemy\tKills\tDeaths\tSkill\n";
        const std::string bob = "Bob\t1\t3\t25.00\n";
        const std::string rene = std::string(kRene) + "\t2\t1\t66.67\n";
        EXPECT_EQ(ClipboardBytes(), header + bob);

        ChooseFromMenu(dlg, IDC_ENEMIES, second, ID_LIST_COPY_ALL);
        EXPECT_EQ(ClipboardBytes(), header + rene + bob);
        TakeShownMenus();

        // The menu key opens the same menu; a menu dismissed does nothing.
        QGuiApplication::clipboard()->clear();
        ChooseFromMenuByKey(dlg, IDC_ENEMIES, 0);
        EXPECT_EQ(TakeShownMenus().size(), 1U);
        EXPECT_EQ(ClipboardBytes(), "");
    });
}

TEST(ListActions, ExportWritesTheViewAsCsvUnderTheProposedName)
{
    MainWindowFixture window("DEFAULT_NICK=Major\r\n");
    InsertKills(window.database());
    TempDir target;
    const std::string file = target.file("view.csv");
    target.write("view.csv", "an older export");
    window.Run([&](CFragoraDlg& dlg) {
        TakeSaveFileDialogs();
        SetNextSaveFile(CString(file));
        ChooseFromMenu(dlg, IDC_WEAPONS, RowPoint(dlg, IDC_WEAPONS, 0), ID_LIST_EXPORT_CSV);
        const auto dialogs = TakeSaveFileDialogs();
        ASSERT_EQ(dialogs.size(), 1U);
        EXPECT_EQ(dialogs[0].proposedName.str(), "weapons-Major-" + Today() + ".csv");

        const auto rows = ReadCsv(TempDir::read(file));
        ASSERT_TRUE(rows.has_value());
        const CsvRows expected = {{"Weapon", "Winner", "Loser", "Suicides", "Skill"},
                                  {"Knife \"Bowie\", caf\xC3\xA9", "1", "0", "0", "100.0"},
                                  {"Ak-74", "3", "1", "0", "75.0"},
                                  {"Barrett", "0", "2", "0", "-100.0"},
                                  {"Total", "4", "3", "0", "57.1"}};
        EXPECT_EQ(*rows, expected);
        EXPECT_TRUE(TakeShownMessageBoxes().empty());

        // The enemy view, of a player whose name no file system takes as it is.
        dlg.m_cbWinner.SetWindowText(kRene);
        ShowTopEnemies(dlg, 1);
        SetNextSaveFile(CString(file));
        ChooseFromMenuByKey(dlg, IDC_ENEMIES, ID_LIST_EXPORT_CSV);
        EXPECT_EQ(TakeSaveFileDialogs().at(0).proposedName.str(),
                  "enemies-Ren\xE9 _the_, Great-" + Today() + ".csv");
        const auto enemies = ReadCsv(TempDir::read(file));
        ASSERT_TRUE(enemies.has_value());
        EXPECT_EQ(enemies->size(), 2U);
        EXPECT_EQ(enemies->at(1).at(0), "Major");
    });
}

TEST(ListActions, ExportThatCannotBeWrittenSaysSoAndLeavesNoPartialFile)
{
    MainWindowFixture window;
    InsertKills(window.database());
    LimitedSpace disk;
    const std::string file = disk.file("view.csv");
    window.Run([&](CFragoraDlg& dlg) {
        const auto before = std::distance(std::filesystem::directory_iterator(disk.path()),
                                          std::filesystem::directory_iterator());
        disk.Exhaust(16);
        TakeShownMessageBoxes();
        SetNextMessageBoxAnswer(IDOK);
        SetNextSaveFile(CString(file));
        ChooseFromMenu(dlg, IDC_WEAPONS, RowPoint(dlg, IDC_WEAPONS, 0), ID_LIST_EXPORT_CSV);
        disk.Free();

        const auto shown = TakeShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1U);
        EXPECT_EQ(shown[0].text.str(),
                  "Could not write the file ''" + file +
                      "''.\n\nCheck that the folder exists and that you may write to it.");
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()),
                                std::filesystem::directory_iterator()),
                  before);
    });
}

namespace {

// The list's header arrow: its column and whether it points up, or -1 when none shows.
std::pair<int, bool> SortArrow(CDialog& dlg, int listId)
{
    const QHeaderView* header = Control<QTreeWidget>(dlg, listId)->header();
    if (!header->isSortIndicatorShown()) return {-1, false};
    return {header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder};
}

std::vector<std::string> Column(const CListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).str());
    return texts;
}

}  // namespace

// The headers cannot take the keyboard; the menu sorts as they do, ticks the
// column the rows are sorted by, and the arrow on the header shows it until the
// program puts the rows in its own order again.
TEST(ListActions, TheMenuSortsByAColumnAsItsHeaderDoesAndTheHeaderShowsTheArrow)
{
    MainWindowFixture window;
    InsertKills(window.database());
    window.Run([](CFragoraDlg& dlg) {
        EXPECT_EQ(SortArrow(dlg, IDC_WEAPONS).first, -1) << "the program's own order has none";
        // From the totals row the weapon rows are sorted; as with the header, a
        // first sort by the first column reverses the order the list starts in.
        ChooseFromMenuByKey(dlg, IDC_TOTAL, ID_LIST_SORT_FIRST + 0);
        EXPECT_EQ(Column(dlg.m_listWeapons, 0),
                  (std::vector<std::string>{kKnife, "Barrett", "Ak-74"}));
        EXPECT_EQ(SortArrow(dlg, IDC_WEAPONS), std::pair(0, false));
        ChooseFromMenuByKey(dlg, IDC_WEAPONS, ID_LIST_SORT_FIRST + 0);
        EXPECT_EQ(Column(dlg.m_listWeapons, 0),
                  (std::vector<std::string>{"Ak-74", "Barrett", kKnife}));
        EXPECT_EQ(SortArrow(dlg, IDC_WEAPONS), std::pair(0, true));
        // The shown skill sorts by its key; the arrow stands on the shown column.
        TakeShownMenus();
        ChooseFromMenuByKey(dlg, IDC_WEAPONS, ID_LIST_SORT_FIRST + 4);
        EXPECT_EQ(Column(dlg.m_listWeapons, 4),
                  (std::vector<std::string>{"-100.0", "75.0", "100.0"}));
        EXPECT_EQ(SortArrow(dlg, IDC_WEAPONS), std::pair(4, true));
        const std::vector<CString> sortBy = {"Weapon", "Winner", "Loser", "Suicides", "Skill"};
        const auto menus = TakeShownMenus();
        ASSERT_EQ(menus.size(), 1U);
        EXPECT_EQ(std::vector<CString>(menus[0].begin() + 4, menus[0].begin() + 9), sortBy);

        // A recount puts the rows in the program's order: by skill, no arrow.
        Click(dlg, IDC_FILTER_LOSER);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(SortArrow(dlg, IDC_WEAPONS).first, -1);

        ShowTopEnemies(dlg, 2);
        ChooseFromMenuByKey(dlg, IDC_ENEMIES, ID_LIST_SORT_FIRST + 1);
        EXPECT_EQ(Column(dlg.m_listEnemies, 0), (std::vector<std::string>{"Bob", kRene}));
        EXPECT_EQ(SortArrow(dlg, IDC_ENEMIES), std::pair(1, true));
        Click(dlg, IDC_FILTER_TIME);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        EXPECT_EQ(SortArrow(dlg, IDC_ENEMIES).first, -1) << "refilled rows are in no header's order";
    });
}

TEST(ListActions, TheMenuExplainsTheRowColoursToTheKeyboard)
{
    MainWindowFixture window;
    InsertKills(window.database());
    window.Run([](CFragoraDlg& dlg) {
        TakeShownMessageBoxes();
        SetNextMessageBoxAnswer(IDOK);
        ChooseFromMenuByKey(dlg, IDC_WEAPONS, ID_LIST_COLOURS);
        const auto boxes = TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].text, dlg.m_listWeapons.GetWidget()->toolTip().toLatin1().constData());
        EXPECT_NE(boxes[0].text.Find("the chosen player's skill"), -1) << boxes[0].text.str();
        EXPECT_EQ(boxes[0].icon, MB_ICONINFORMATION);
    });
}
