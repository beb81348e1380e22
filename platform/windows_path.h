// Windows-style paths (C:\Soldat\Logs\Kills\) turned into Linux paths.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_string.h"

// The Linux path for `path`:
// - `X:` goes through the Wine prefix ($WINEPREFIX, else $HOME/.wine) as
//   <prefix>/dosdevices/x: followed by the rest;
// - every `\` becomes `/`, runs of separators collapse to one;
// - a path starting with `/` is already a Linux path; a relative path stays relative;
// - a component that does not exist as written resolves to the one entry of its folder
//   that matches it without regard to letter case (x.sdm finds x.SDM); a component that
//   matches nothing is kept as written, so a path to a new file resolves too.
std::string ResolvePath(const CString& path);

// The path as a user finds it in a file manager, for messages: ResolvePath, with a drive
// letter's link in the Wine prefix (dosdevices/c:) replaced by the folder it leads to
// (drive_c). A drive without such a link stays as ResolvePath gives it.
std::string ShownPath(const CString& path);

// The Wine prefix folder: $WINEPREFIX, else $HOME/.wine; empty when neither is set.
std::string WinePrefixPath();

// File names are compared folding A-Z to a-z only; every other byte stands for itself.
char FoldNameCase(char ch);
bool EqualNoCase(std::string_view a, std::string_view b);

// ResolvePath, made absolute against the current directory when it is relative.
std::string ResolveAbsolutePath(const CString& path);

// True when the path ends with `\` or `/`.
bool HasTrailingSeparator(const CString& path);
