// Windows private-profile (INI) files.
//
// Sections and keys match without regard to letter case; blanks around keys and
// values are not part of them. A write changes only the one line it concerns (or
// adds a line, a section, the file) and keeps every other byte, including comments,
// odd lines and the file's line-ending style (a new file gets CRLF). Every write
// replaces the file as a whole (see atomic_file.h): a failed write leaves it untouched.
// File names may be Windows-style or Linux paths (see windows_path.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win_types.h"

// Copies the value of `key` in `section` (or `defaultValue` when the file, section or
// key is missing; trailing blanks of the default are dropped) into `buffer`: at most size - 1
// characters and a terminating zero; a longer value is cut. A value in matching quotes ("x" or 'x')
// is read without them. Returns the number of characters copied (0 when size is 0).
unsigned GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, unsigned size, const char* file);

// Sets `key` in `section` to `value`, creating the file or section when missing. Line
// breaks in the value are not written (they would start a new line in the file).
// Returns FALSE when the file is read-only (see IsReadOnlyFile) or could not be read or
// written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// Sets several keys of one section in a single write: the file holds either all of the
// new values or none of them.
using ProfileValues = std::vector<std::pair<std::string, std::string>>;
BOOL WritePrivateProfileValues(const char* section, const ProfileValues& values, const char* file);
