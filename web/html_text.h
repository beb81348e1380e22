// Texts from the database put into a page: every nickname and weapon is the game's
// bytes (Latin-1) and may hold anything a player typed, so each is converted to UTF-8
// and escaped for the place it goes to.
#pragma once

#include <string>

#include "platform/text_string.h"

// Element content and quoted attribute values of HTML, and text and attribute values
// of SVG: & < > " ' become references, and control characters, which XML does not
// allow, become U+FFFD.
std::string Html(const CString& latin1);
std::string Html(const std::string& utf8);

// One segment of a URL path, or one query value: every byte but the unreserved
// characters percent-encoded, of the UTF-8 text.
std::string UrlComponent(const CString& latin1);
std::string UrlComponent(const std::string& utf8);

// The inverse of UrlComponent for one path segment: each %XX is the byte XX; a '%'
// without two hex digits stands for itself.
std::string PercentDecoded(const std::string& text);
