#pragma once
// The pages anyone may read: the start page with the lists, about, sponsor, download,
// robots.txt.

#include "http/site.h"

namespace zorvik::server {

void addInfoPages(Site& site);
// Both lists as the start and member pages show them.
html::Html renderLists(const TopLists& lists);
// "Play in the browser", when the browser build is installed.
html::Html playLink(const Site& site);

}  // namespace zorvik::server
