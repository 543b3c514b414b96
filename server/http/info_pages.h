#pragma once
// The pages anyone may read: the start page with the lists, about, sponsor, download,
// robots.txt.

#include "http/site.h"

namespace zorvik::server {

void addInfoPages(Site& site);
// Both lists as the start and member pages show them.
html::Html renderLists(const TopLists& lists);
// A Unix time as the pages print it, in UTC.
std::string utcText(std::int64_t unixSeconds, const char* format = "%Y-%m-%d");
// "Play in the browser", when the browser build is installed.
html::Html playLink(const Site& site);

}  // namespace zorvik::server
