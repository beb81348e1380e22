/*
 * Checks CString as a counted byte string: NULs and high bytes are ordinary content, positions out
 * of range are clamped instead of failing, and letter case and white space are judged by ASCII
 * alone.
 */
#include "platform/text_string.h"

#include <gtest/gtest.h>

TEST(TextString, KeepsEveryByteIncludingHighAndNul)
{
    const char bytes[] = {'a', '\0', '\xff', 'b'};
    CString text(bytes, 4);
    EXPECT_EQ(text.GetLength(), 4);
    EXPECT_EQ(text.GetAt(2), '\xff');
    EXPECT_EQ(text.Mid(1, 2).str(), std::string("\0\xff", 2));
}

TEST(TextString, SlicesClampOutOfRangeArguments)
{
    CString text("abcdef");
    EXPECT_EQ(text.Left(3), "abc");
    EXPECT_EQ(text.Left(99), "abcdef");
    EXPECT_EQ(text.Mid(4), "ef");
    EXPECT_EQ(text.Mid(4, 99), "ef");
    EXPECT_EQ(text.Mid(9, 2), "");
    EXPECT_EQ(text.Right(2), "ef");
    EXPECT_EQ(text.Right(-1), "");
}

TEST(TextString, ReplaceRemoveAndFind)
{
    CString text("O'Neil|x O'Neil");
    EXPECT_EQ(text.Remove('|'), 1);
    EXPECT_EQ(text.Replace("'", "''"), 2);
    EXPECT_EQ(text, "O''Neilx O''Neil");
    // The text is now O''Neilx O''Neil, with the names at 3 and 12; starting at 4 skips the first.
    EXPECT_EQ(text.Find("Neil"), 3);
    EXPECT_EQ(text.Find("Neil", 4), 12);
    EXPECT_EQ(text.Find('z'), -1);
    EXPECT_EQ(text.ReverseFind('O'), 9);
    CString unchanged("abc");
    // An empty search text would match at every position, so it replaces nothing.
    EXPECT_EQ(unchanged.Replace("", "x"), 0);
}

TEST(TextString, TrimRemovesTheSixWhiteSpaceCharactersOnly)
{
    CString text(" \t\r\n\v\fMajor\xa0 \r\n");
    text.Trim();
    EXPECT_EQ(text, "Major\xa0");
}

TEST(TextString, CompareNoCaseFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(CString("MAJOR").CompareNoCase("major"), 0);
    // '_' lies between 'Z' and 'a', so this order holds only when folding goes to lower case;
    // against 'A' it would come out greater.
    EXPECT_LT(CString("_").CompareNoCase("a"), 0);  // '_' is below every folded letter
    EXPECT_NE(CString("\xc4").CompareNoCase("\xe4"), 0);
}

TEST(TextString, FormatGrowsForLongResults)
{
    CString text;
    text.Format("%s-%6.1f-%3.0f", std::string(5000, 'x').c_str(), 75.0, 998.0);
    EXPECT_EQ(text.GetLength(), 5000 + 1 + 6 + 1 + 3);
    // The widths pad on the left: 75.0 becomes six characters with two leading blanks, and 998
    // fills its three exactly.
    EXPECT_EQ(text.Right(10), "  75.0-998");
}
