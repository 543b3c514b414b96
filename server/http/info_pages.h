#pragma once
// The pages anyone may read: the start page with the lists, about, sponsor, download,
// robots.txt.

#include "http/site.h"

namespace zorvik::server {

void addInfoPages(Site& site);
// Both lists as the start and member pages show them; `inPage`: "Watch" plays a recording
// in the browser build rather than downloading it.
html::Html renderLists(const TopLists& lists, bool inPage);
// "Watch" and ".zvr" for the recording of report `reportId`, which must be one the server
// serves.
html::Html watchLinks(std::int64_t reportId, bool inPage);
// A Unix time as the pages print it, in UTC.
std::string utcText(std::int64_t unixSeconds, const char* format = "%Y-%m-%d");
// "Play in the browser", when the browser build is installed.
html::Html playLink(const Site& site);

}  // namespace zorvik::server
