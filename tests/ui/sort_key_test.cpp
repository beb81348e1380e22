#include "ui/sort_key.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* text;
    bool numeric;
    const char* key;
};

TEST(SortKey, TextUnchangedOrReadAsFixedPointNumber)
{
    const KeyCase cases[] = {
        {"Ak-74", false, "Ak-74"},
        {"", false, ""},
        {"12", true, "       12.0000000000"},
        {"2.5", true, "        2.5000000000"},
        {"13.12.23 22:10", true, "       13.1200000000"},  // stops where the number ends
        {"", true, "        0.0000000000"},
        {"Knife", true, "        0.0000000000"},
        {"  7", true, "        7.0000000000"},  // leading blanks are skipped
        {"-100.0", true, "     -100.0000000000"},
        {"202401050907", true, "202401050907.0000000000"},  // wider than 20: not cut
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(SortKey(c.text, c.numeric), c.key) << '"' << c.text << '"';
    }
}

TEST(SortKey, NumericKeysOrderByValueTextKeysByCharacters)
{
    EXPECT_TRUE(SortKeyLess(SortKey("9", true), SortKey("10", true)));
    EXPECT_TRUE(SortKeyLess(SortKey("10", false), SortKey("9", false)));
}

struct CompareCase {
    const char* a;
    const char* b;
    int order;  // -1: a < b, 0: neither, 1: a > b
};

TEST(SortKey, ComparisonFoldsCaseAndTreatsBytesAsUnsigned)
{
    const CompareCase cases[] = {
        {"abc", "abd", -1},
        {"_x", "ax", -1},  // '_' lies between 'Z' and 'a': before every folded letter
        {"_x", "Ax", -1},
        {"Deagle", "deagle", 0},
        {"MP5", "mp5", 0},
        {"ab", "abc", -1},  // a prefix is less
        {"", "a", -1},
        {"z", "\xE9", -1},  // bytes above 127 sort after ASCII
        {"\x1F"
         "   0.0",
         " 66.7", -1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(SortKeyLess(c.a, c.b), c.order < 0) << c.a << " / " << c.b;
        EXPECT_EQ(SortKeyGreater(c.a, c.b), c.order > 0) << c.a << " / " << c.b;
        EXPECT_EQ(SortKeyLess(c.b, c.a), c.order > 0) << c.b << " / " << c.a;
    }
}

}  // namespace
