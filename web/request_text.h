// The texts of HTTP that the server reads and writes itself: a request target taken
// apart into the route's request, the request log's escaping, and dates of headers.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "web/routes.h"

// The route's view of a target as sent ("/path?query"): the path and every query
// parameter decoded, in their order ('+' in the query is a space, as forms send it).
// Nothing when the target is no path, or when a decoded part is not UTF-8 text or
// holds a NUL: nicknames are asked as UTF-8, and anything else is no question.
std::optional<WebRequest> RequestFromTarget(const std::string& target);

// Whether the bytes are UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) without a NUL.
bool IsCleanUtf8(const std::string& text);

// A text of the request as the log shows it: printable ASCII as it is, every other
// byte, the quote and the backslash as \xHH, so that a line of the log is one request
// and a terminal reading it takes nothing for a command.
std::string LogEscaped(const std::string& text);

// The date of a Last-Modified header (RFC 9110's IMF-fixdate).
std::string HttpDate(std::time_t time);
