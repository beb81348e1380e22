/*
 * Writes Wine registry text into a fake prefix and looks class keys up through
 * ReadClassesRootDefaultValue. Lookup folds the call's success flag and output into one string, so
 * a single comparison covers both. The cases span system.reg, user.reg, a key present in both, and
 * a prefix with neither file.
 */
#include "platform/wine_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fake_wine_prefix.h"

namespace {

// The DefaultIcon section spells the key soldat in lower case and puts a named value ahead of the
// @ line, so a lookup has to ignore case and skip other values. In the Escapes entry \xf6 and
// \x20ac are hex code points that come back as UTF-8, and octal \101 is 65, the letter A.
const char kSystemReg[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Classes\\\\Soldat] 1700000000\n"
    "#time=1d9a1b2c3d4e5f6\n"
    "@=\"Soldat demo\"\n"
    "\n"
    "[Software\\\\Classes\\\\soldat\\\\DefaultIcon] 1700000000\n"
    "#time=1d9a1b2c3d4e5f6\n"
    "\"Other\"=\"not the default\"\n"
    "@=\"\\\"C:\\\\Games\\\\Soldat\\\\Soldat.exe\\\",0\"\n"
    "\n"
    "[Software\\\\Classes\\\\Escapes\\\\DefaultIcon] 1700000000\n"
    "@=str(2):\"C:\\\\Spiele\\\\S\\xf6ldat\\\\\\x20ac\\t\\101\\n\"\n"
    "\n"
    "[Software\\\\Classes\\\\Numbers\\\\DefaultIcon] 1700000000\n"
    "@=dword:00000001\n"
    "\n"
    "[Software\\\\Classes\\\\Unclosed\\\\DefaultIcon] 1700000000\n"
    "@=\"C:\\\\no end\n";

const char kUserReg[] =
    "WINE REGISTRY Version 2\r\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\r\n"
    "\r\n"
    "[Software\\\\Classes\\\\Mine\\\\DefaultIcon] 1700000000\r\n"
    "@=\"D:\\\\Soldat\\\\Soldat.exe\"\r\n";

std::string Lookup(const char* key)
{
    // The preset text shows up in the result after a failed lookup, which proves that failure
    // leaves the caller's value alone.
    CString value = "untouched";
    return ReadClassesRootDefaultValue(key, value) ? value.str()
                                                   : "<not found: " + value.str() + ">";
}

}  // namespace

TEST(WineRegistry, ReadsDefaultValuesOfClassesKeys)
{
    FakeWinePrefix prefix;
    prefix.write("system.reg", kSystemReg);
    prefix.write("user.reg", kUserReg);
    struct Case {
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"Soldat\\DefaultIcon", "\"C:\\Games\\Soldat\\Soldat.exe\",0"},
        {"SOLDAT\\defaulticon", "\"C:\\Games\\Soldat\\Soldat.exe\",0"},
        {"Soldat", "Soldat demo"},
        {"Escapes\\DefaultIcon", "C:\\Spiele\\S\xc3\xb6ldat\\\xe2\x82\xac\tA\n"},
        {"Mine\\DefaultIcon", "D:\\Soldat\\Soldat.exe"},  // from the user's file, CRLF lines
        {"Numbers\\DefaultIcon", "<not found: untouched>"},
        {"Unclosed\\DefaultIcon", "<not found: untouched>"},
        {"Missing\\DefaultIcon", "<not found: untouched>"},
        {"Soldat\\Default", "<not found: untouched>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Lookup(c.key), c.expected) << c.key;
}

TEST(WineRegistry, TheUsersValueWins)
{
    FakeWinePrefix prefix;
    prefix.write("system.reg", kSystemReg);
    // The same key also stands in system.reg with a C: path, so getting the E: path shows that
    // user.reg takes precedence.
    prefix.write("user.reg",
                 "[Software\\\\Classes\\\\Soldat\\\\DefaultIcon] 1\n@=\"E:\\\\Soldat.exe\"\n");
    EXPECT_EQ(Lookup("Soldat\\DefaultIcon"), "E:\\Soldat.exe");
}

TEST(WineRegistry, NoPrefixOrNoFilesIsNotFound)
{
    FakeWinePrefix prefix;  // neither system.reg nor user.reg
    EXPECT_EQ(Lookup("Soldat\\DefaultIcon"), "<not found: untouched>");
    unsetenv("WINEPREFIX");
    // Copied into a string because the pointer from getenv may not survive unsetenv; HOME is put
    // back below for later tests in this process.
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("HOME");
    EXPECT_EQ(Lookup("Soldat\\DefaultIcon"), "<not found: untouched>");
    setenv("HOME", home.c_str(), 1);
}
