/*
 * Builds small tables, turns them into CSV or tab-separated text, and compares the results with
 * expected cells and bytes. The CSV tests parse the output back with ReadCsv, so they check what a
 * reader recovers, while the tab-separated and file name tests compare exact strings.
 */
#include "export/table_text.h"

#include <gtest/gtest.h>

#include "support/csv_reader.h"

namespace {

// A weapon view whose nickname holds a quote, a comma and a Latin-1 byte (0xE9, é).
TextTable AwkwardTable()
{
    TextTable table;
    table.header = {"Weapon", "Winner", "Skill"};
    table.rows = {{"Desert Eagles", "3", "75.0"},
                  {"Ren\xE9 \"the\", Great", "0", "-100.0"},
                  {"Line\r\nbreak\tand tab", "", ""}};
    return table;
}

TEST(CsvText, ReadsBackAsTheSameCellsInUtf8)
{
    const CString csv = CsvText(AwkwardTable());
    const auto rows = ReadCsv(csv.str());
    // Stops the test here on unparsable CSV, since rows is dereferenced below.
    ASSERT_TRUE(rows.has_value()) << csv;
    const CsvRows expected = {{"Weapon", "Winner", "Skill"},
                              {"Desert Eagles", "3", "75.0"},
                              {"Ren\xC3\xA9 \"the\", Great", "0", "-100.0"},
                              {"Line\r\nbreak\tand tab", "", ""}};
    EXPECT_EQ(*rows, expected);
    // Only fields that need them are quoted; every record ends in CR LF.
    EXPECT_EQ(csv.str().substr(0, 43), "Weapon,Winner,Skill\r\nDesert Eagles,3,75.0\r\n");
}

TEST(CsvText, FormulaGuardKeepsNicknamesTextAndNumbersNumbers)
{
    struct Case {
        const char* cell;
        const char* guarded;
    };
    // A leading minus alone does not decide: "-=[ Clan ]=-" gains an apostrophe, while "-100.0"
    // stays a number.
    const Case cases[] = {
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"+Major", "'+Major"},
        {"-=[ Clan ]=-", "'-=[ Clan ]=-"},
        {"@home", "'@home"},
        {"-100.0", "-100.0"},
        {"-3", "-3"},
        {"Major", "Major"},
        {"", ""},
    };
    for (const Case& c : cases) {
        TextTable table;
        table.header = {"Enemy"};
        table.rows = {{c.cell}};
        const auto guarded = ReadCsv(CsvText(table, FormulaGuard::On).str());
        const auto plain = ReadCsv(CsvText(table).str());
        ASSERT_TRUE(guarded && plain) << c.cell;
        // Row 0 is the header, so the cell under test is in row 1.
        EXPECT_EQ((*guarded)[1][0], c.guarded);
        EXPECT_EQ((*plain)[1][0], c.cell);
    }
}

TEST(TabSeparatedText, OneLinePerRowWithBreaksInCellsFlattened)
{
    // CR, LF and tab each become one space, hence two spaces after "Line"; the Latin-1 byte is not
    // converted here, unlike in CSV.
    EXPECT_EQ(TabSeparatedText(AwkwardTable()).str(),
              "Weapon\tWinner\tSkill\n"
              "Desert Eagles\t3\t75.0\n"
              "Ren\xE9 \"the\", Great\t0\t-100.0\n"
              "Line  break and tab\t\t\n");
}

TEST(SafeFileNamePart, ReplacesSeparatorsReservedAndControlCharacters)
{
    EXPECT_EQ(SafeFileNamePart("a/b\\c:d*e?f\"g<h>i|j\tk\x7Fl").str(), "a_b_c_d_e_f_g_h_i_j_k_l");
    // Latin-1 letters, spaces, brackets and dots pass unchanged.
    EXPECT_EQ(SafeFileNamePart("Ren\xE9 [Clan].x").str(), "Ren\xE9 [Clan].x");
}

}  // namespace
