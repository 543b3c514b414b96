#pragma once
// The member's own pages: sign-up, confirm, log in and out, password help and reset,
// deleting the account.

#include <string>

#include "http/site.h"

namespace zorvik::server {

void addAccountPages(Site& site);
html::Html loginForm(const Site& site, const PageContext& ctx, const std::string& next,
                     const std::string& error = "");
// `next` when it names a page of this site (one '/' and a path character), else "".
std::string safeNext(const std::string& next);

}  // namespace zorvik::server
