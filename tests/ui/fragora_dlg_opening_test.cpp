// The main window as it opens, and its busy/idle switch.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTimeEdit>

#include <cmath>
#include <map>
#include <set>

#include "platform/window/test_seams.h"
#include "support/main_window_fixture.h"
#include "support/recording_program.h"

namespace {

// One moment to open the window at and the start of the range expected for it. The end has no
// field, because the test builds it from the day of `now`.
struct RangeCase {
    const char* name;
    CTime now;
    CTime from;
};

CString Heading(CListCtrl& list, int column, LVCOLUMN* info)
{
    // Static because `info->pszText` still points here after the return. The next call overwrites
    // it.
    static char text[64];
    info->mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    info->pszText = text;
    info->cchTextMax = sizeof text;
    return list.GetColumn(column, info) ? CString(text) : CString("<none>");
}

struct ColumnCase {
    const char* heading;
    int format;
    int width;
    bool fillsTheList = false;  // width set by the list's own fill rule
};

// Widths are given for a font whose letters average 10 pixels and follow the
// dialog's font.
void ExpectColumns(CListCtrl& list, const std::vector<ColumnCase>& columns)
{
    // A window without this property yields 0, and every expected width would then be 0, so the
    // check below stops the helper first. It ends only this helper; the calling test goes on.
    const int base = list.GetWidget()->window()->property("fragora_base_width").toInt();
    ASSERT_GT(base, 0);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        LVCOLUMN info;
        EXPECT_EQ(Heading(list, i, &info), columns[i].heading) << "column " << i;
        EXPECT_EQ(info.fmt, columns[i].format) << "column " << i;
        if (!columns[i].fillsTheList) {
            // With a base of 12, a width of 140 becomes 168; with 13, a width of 75 gives 97.5 and
            // rounds to 98. Dividing by 10.0 keeps the fraction for the rounding.
            EXPECT_EQ(info.cx, std::lround(columns[i].width * base / 10.0)) << "column " << i;
        }
    }
    // The column after the last expected one must be missing, otherwise an extra column would go
    // unnoticed.
    LVCOLUMN beyond;
    EXPECT_EQ(Heading(list, static_cast<int>(columns.size()), &beyond), "<none>");
}

// Every control the busy/idle switch governs.
const int kSwitched[] = {IDC_WINNER,        IDC_LOSER,         IDC_TIME_FROM,    IDC_TIME_TO,
                         IDC_TIME_TO_LABEL, IDC_FILTER_WINNER, IDC_FILTER_LOSER, IDC_FILTER_TIME,
                         IDC_IMPORT,        IDC_OPTIONS,       IDCANCEL,         IDC_MODE_WEAPONS,
                         IDC_MODE_ENEMIES};

// Reads the state from the widgets themselves. As a set, the result compares without regard to
// order, and a mismatch covers controls wrongly on as well as wrongly off.
std::set<int> EnabledOf(CFragoraDlg& dlg)
{
    std::set<int> enabled;
    for (int id : kSwitched) {
        if (ControlWidget(dlg, id)->isEnabled()) enabled.insert(id);
    }
    return enabled;
}

// On in each idle state tested below, whatever the filters and the mode. The busy state turns
// these off too, IDCANCEL included.
const std::set<int> kAlwaysOn = {IDC_FILTER_WINNER, IDC_FILTER_TIME,  IDC_IMPORT,      IDC_OPTIONS,
                                 IDCANCEL,          IDC_MODE_WEAPONS, IDC_MODE_ENEMIES};

std::set<int> AlwaysOnAnd(std::initializer_list<int> more)
{
    std::set<int> ids = kAlwaysOn;
    ids.insert(more);
    return ids;
}

}  // namespace

TEST(FragoraDlgOpening, TimeRangeIsTheLast31DaysByLocalDate)
{
    // In Berlin: daylight saving ended on 27 Oct 2024 and began on 31 Mar 2024.
    const RangeCase cases[] = {
        {"no change", CTime(2024, 7, 15, 12, 0, 0), CTime(2024, 6, 14, 0, 0, 0)},
        {"just after midnight", CTime(2024, 7, 15, 0, 0, 1), CTime(2024, 6, 14, 0, 0, 0)},
        {"summer time ended", CTime(2024, 11, 15, 9, 30, 0), CTime(2024, 10, 16, 0, 0, 0)},
        {"summer time began", CTime(2024, 4, 10, 23, 59, 59), CTime(2024, 3, 10, 0, 0, 0)},
        {"across the year", CTime(2025, 1, 5, 8, 0, 0), CTime(2024, 12, 5, 0, 0, 0)},
    };
    // The expected starts equal 31 times 24 hours taken off 23:59:59 of the day, then moved back
    // to local midnight. From 15 Nov that reaches 16 Oct 00:59:59, since the clock change adds an
    // hour, so the start is 16 Oct and not 15 Oct.
    for (const RangeCase& c : cases) {
        CTime from, to;
        InitialTimeRange(c.now, from, to);
        EXPECT_EQ(from.Format("%Y-%m-%d %H:%M:%S"), c.from.Format("%Y-%m-%d %H:%M:%S")) << c.name;
        // The end is the last second of the day of `now`, even when `now` is one second past
        // midnight.
        EXPECT_EQ(to, CTime(c.now.GetYear(), c.now.GetMonth(), c.now.GetDay(), 23, 59, 59))
            << c.name;
    }
}

TEST(FragoraDlgOpening, OpensWithItsLayoutAndIsIdleAfterTheFirstRun)
{
    MainWindowFixture window;
    // Stored before Run, because the opening itself reads the database.
    window.database().InsertKills({{20240101, 120000, "Major", "Bob", "Ak-74"}});
    const INT_PTR result = window.Run([](CFragoraDlg& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Fragora");
        EXPECT_FALSE(dlg.GetWidget()->windowIcon().isNull());

        // The two last columns have no heading and no width, so they exist without being seen; the
        // totals list below has only the first five.
        ExpectColumns(dlg.m_listWeapons, {{"Weapon", LVCFMT_LEFT, 140},
                                          {"Winner", LVCFMT_RIGHT, 80},
                                          {"Loser", LVCFMT_RIGHT, 80},
                                          {"Suicides", LVCFMT_RIGHT, 80},
                                          {"Skill", LVCFMT_RIGHT, 89, true},
                                          {"", LVCFMT_LEFT, 0},
                                          {"", LVCFMT_LEFT, 0}});
        ExpectColumns(dlg.m_listTotal, {{"Weapon", LVCFMT_LEFT, 140},
                                        {"Winner", LVCFMT_RIGHT, 80},
                                        {"Loser", LVCFMT_RIGHT, 80},
                                        {"Suicides", LVCFMT_RIGHT, 80},
                                        {"Skill", LVCFMT_RIGHT, 89, true}});
        // Stops here if the row is missing, as the next line reads its text.
        ASSERT_EQ(dlg.m_listTotal.GetItemCount(), 1);
        EXPECT_EQ(dlg.m_listTotal.GetItemText(0, 0), "Total");
        ExpectColumns(dlg.m_listEnemies, {{"Enemy", LVCFMT_LEFT, 200},
                                          {"Kills", LVCFMT_RIGHT, 75},
                                          {"Deaths", LVCFMT_RIGHT, 75},
                                          {"Skill", LVCFMT_RIGHT, 104, true}});
        for (CSortListCtrl* list : {&dlg.m_listWeapons, &dlg.m_listEnemies}) {
            EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT);
            EXPECT_TRUE(list->m_bInputEnabled);
        }
        EXPECT_FALSE(dlg.m_listTotal.m_bInputEnabled);
        for (CSortListCtrl* list : {&dlg.m_listWeapons, &dlg.m_listTotal, &dlg.m_listEnemies}) {
            EXPECT_EQ(list->GetBkColor(), CLR_DEFAULT);  // the desktop's
        }
        EXPECT_TRUE(dlg.m_listWeapons.IsWindowVisible());
        EXPECT_TRUE(dlg.m_listTotal.IsWindowVisible());
        EXPECT_FALSE(dlg.m_listEnemies.IsWindowVisible());

        for (int id : {IDC_TIME_FROM, IDC_TIME_TO}) {
            auto* picker = static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(id));
            EXPECT_EQ(Control<QDateTimeEdit>(dlg, id)->displayFormat(), "dd.MM.yyyy HH:mm");
            const std::map<int, COLORREF> colours = {
                {MCSC_BACKGROUND, RGB(49, 61, 79)},   {MCSC_MONTHBK, RGB(49, 61, 79)},
                {MCSC_TITLEBK, RGB(49, 196, 49)},     {MCSC_TEXT, RGB(255, 255, 255)},
                {MCSC_TITLETEXT, RGB(255, 255, 255)}, {MCSC_TRAILINGTEXT, RGB(255, 255, 255)}};
            for (const auto& [which, colour] : colours)
                EXPECT_EQ(picker->GetMonthCalColor(which), colour);
        }
        // The clock's own day is not known here; its shape is.
        EXPECT_EQ(dlg.m_timeTo.Format("%H:%M:%S"), "23:59:59");
        EXPECT_EQ(dlg.m_timeFrom.Format("%H:%M:%S"), "00:00:00");
        // The range normally spans 32 calendar days less a second, and the added hour leaves 32.
        // In Berlin a range holding either clock change gives 31: in spring it is an hour shorter,
        // in autumn it starts a day later.
        const time_t days = (dlg.m_timeTo - dlg.m_timeFrom + 3600) / 86400;
        EXPECT_TRUE(days == 31 || days == 32) << days;
        CTime shownFrom, shownTo;
        // The members and the pickers hold the range separately, so both are read and must agree.
        static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(IDC_TIME_FROM))->GetTime(shownFrom);
        static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(IDC_TIME_TO))->GetTime(shownTo);
        EXPECT_EQ(shownFrom, dlg.m_timeFrom);
        EXPECT_EQ(shownTo, dlg.m_timeTo);

        EXPECT_TRUE(dlg.m_bFilterWinner);
        EXPECT_FALSE(dlg.m_bFilterLoser);
        EXPECT_FALSE(dlg.m_bFilterTime);
        EXPECT_FALSE(dlg.m_bAbort);
        EXPECT_EQ(static_cast<CButton*>(dlg.GetDlgItem(IDC_MODE_WEAPONS))->GetCheck(), BST_CHECKED);
        EXPECT_EQ(static_cast<CButton*>(dlg.GetDlgItem(IDC_MODE_ENEMIES))->GetCheck(),
                  BST_UNCHECKED);
        // The time fields are off although they already hold a range, because the time filter
        // starts unset. The loser's field is off for the same reason.
        EXPECT_EQ(EnabledOf(dlg), AlwaysOnAnd({IDC_WINNER, IDC_FILTER_LOSER}));
        EXPECT_EQ(dlg.m_pFocusAfter, &dlg.m_cbWinner);
        // Qt reports the widget that really holds the focus. If the combo box hands it to a proxy,
        // that is the proxy, otherwise the box itself.
        EXPECT_EQ(QApplication::focusWidget(), dlg.m_cbWinner.GetWidget()->focusProxy()
                                                   ? dlg.m_cbWinner.GetWidget()->focusProxy()
                                                   : dlg.m_cbWinner.GetWidget());
    });
    EXPECT_EQ(result, IDCANCEL);
}

// In the weapons mode each filter turns on its own fields. In the enemies mode the loser's field
// and its filter stay off even with the loser filter set, as the last case shows.
TEST(FragoraDlgOpening, EnableControlsFollowsTheFiltersAndTheMode)
{
    struct Case {
        const char* name;
        bool enemies;
        BOOL winner, loser, time;
        std::set<int> enabled;
    };
    const Case cases[] = {
        {"weapons, winner", false, TRUE, FALSE, FALSE, AlwaysOnAnd({IDC_WINNER, IDC_FILTER_LOSER})},
        {"weapons, loser and time", false, FALSE, TRUE, TRUE,
         AlwaysOnAnd({IDC_LOSER, IDC_FILTER_LOSER, IDC_TIME_FROM, IDC_TIME_TO, IDC_TIME_TO_LABEL})},
        {"weapons, nothing", false, FALSE, FALSE, FALSE, AlwaysOnAnd({IDC_FILTER_LOSER})},
        {"top enemies, all three", true, TRUE, TRUE, TRUE,
         AlwaysOnAnd({IDC_WINNER, IDC_TIME_FROM, IDC_TIME_TO, IDC_TIME_TO_LABEL})},
    };
    MainWindowFixture window;
    window.Run([&](CFragoraDlg& dlg) {
        auto* weapons = static_cast<CButton*>(dlg.GetDlgItem(IDC_MODE_WEAPONS));
        auto* enemies = static_cast<CButton*>(dlg.GetDlgItem(IDC_MODE_ENEMIES));
        for (const Case& c : cases) {
            weapons->SetCheck(c.enemies ? BST_UNCHECKED : BST_CHECKED);
            enemies->SetCheck(c.enemies ? BST_CHECKED : BST_UNCHECKED);
            // The filters are set through the members, with no click on the check boxes, so no
            // recount is asked for here.
            dlg.m_bFilterWinner = c.winner;
            dlg.m_bFilterLoser = c.loser;
            dlg.m_bFilterTime = c.time;
            // From the second case on, this starts with everything switched off by the case
            // before, so it must turn controls on again and not merely leave them.
            dlg.EnableControls(TRUE);
            EXPECT_EQ(EnabledOf(dlg), c.enabled) << c.name;
            dlg.EnableControls(FALSE);
            EXPECT_EQ(EnabledOf(dlg), std::set<int>()) << c.name;
            EXPECT_FALSE(dlg.IsIdle()) << c.name;
            // These lie outside the switch and stay enabled while the window is busy.
            for (int id : {IDC_REPLAY, IDC_WEAPONS, IDC_TOTAL, IDC_ENEMIES, IDC_PROGRESS}) {
                EXPECT_TRUE(ControlWidget(dlg, id)->isEnabled()) << c.name << ", control " << id;
            }
        }
        // The last case leaves the enemies mode chosen and IDCANCEL disabled, so the window is
        // made idle again before the driver returns.
        weapons->SetCheck(BST_CHECKED);
        enemies->SetCheck(BST_UNCHECKED);
        dlg.EnableControls(TRUE);
    });
}

// The opening reads the database on a worker; a database of an older build is
// brought up to date there first, and then shows its kills.
TEST(FragoraDlgOpening, AnOlderDatabaseIsBroughtUpToDateAndShown)
{
    MainWindowFixture window("DEFAULT_NICK=Major\r\n");
    // Must come before the kills, so that they are stored in the older layout.
    window.database().RemakeWithOlderSchema();
    window.database().InsertKills({{20240101, 120000, "Major", "Bob", "Ak-74"},
                                   {20240101, 120001, "Bob", "Major", "M79"}});
    window.Run([](CFragoraDlg& dlg) {
        // One row for the weapon Major won with and one for the weapon he lost to.
        ASSERT_EQ(dlg.m_listWeapons.GetItemCount(), 2);
        EXPECT_EQ(dlg.m_listWeapons.GetItemText(0, 0), "Ak-74");
        EXPECT_EQ(dlg.m_listWeapons.GetItemText(0, 1), "1");
        EXPECT_EQ(dlg.m_cbWinner.GetCount(), 2);
    });
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    // Asks the table directly: Bob's kill with the M79 counts there, though it is a loss in
    // Major's view.
    EXPECT_EQ(window.database().QueryInt("SELECT kills FROM weapon_count WHERE weapon='M79'"), 1);
}

TEST(FragoraDlgOpening, ASemicolonInASettingIsNamedAndTheWindowEnds)
{
    // Declared before the window, so it exists when the window starts and outlives it.
    const RecordingProgram odbcinst("odbcinst");
    // In an ODBC connection string a semicolon ends a value, so this password would be cut after
    // "se".
    MainWindowFixture window("DB_PASSWORD=se;cret\r\n");
    SetNextMessageBoxAnswer(IDOK);
    SetNextMessageBoxAnswer(IDOK);
    // No driver is passed, since the window ends by itself. The result equals that of an ordinary
    // cancel, so the message boxes must tell the difference.
    EXPECT_EQ(window.Run(nullptr), IDCANCEL);
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    const std::string text = shown[0].text.str();
    EXPECT_NE(text.find("DB_PASSWORD"), std::string::npos) << text;
    // Searching for the part after the semicolon finds the whole password as well as its cut-off
    // tail.
    EXPECT_EQ(text.find("cret"), std::string::npos) << "the password is shown";
    EXPECT_NE(shown[1].text.Find("Could not open the database file"), -1);
}
