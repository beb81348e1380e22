// The server's only files: its style sheet and its one script, compiled into the
// program. No URL path ever reaches the file system.
#pragma once

#include <string>

struct SiteAsset {
    std::string contentType;
    std::string body;
};
// The asset of a path ("/style.css"), or null for any other path.
const SiteAsset* FindSiteAsset(const std::string& path);

// The class that colours a text in the program's colour (0x00BBGGRR) for skill.
std::string ColourClass(unsigned colour);
