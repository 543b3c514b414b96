#pragma once
// Files the server hands out as they are: the style sheet and icon, the browser build at
// /play/ and the downloads at /downloads/. Never a path outside their folder.

#include <string>

#include "http/site.h"

namespace zorvik::server {

void addStaticFiles(Site& site);
// The Content-Type for a file name by its extension.
std::string mimeType(const std::string& name);
// `rest` (the part of a path below a folder) as a file inside `dir`, or "" when it would
// leave the folder, names a hidden file or is not a plain file.
std::string fileInside(const std::string& dir, const std::string& rest);

}  // namespace zorvik::server
