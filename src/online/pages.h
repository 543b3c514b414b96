#pragma once
// The web pages the game opens in the browser: their addresses on the three servers, the
// URL builder that escapes every value it inserts, and the opener with its message.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::online {

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case): a value can never add,
// end or change a parameter of the URL it is put in.
std::string percentEncode(std::string_view value);

using Query = std::vector<std::pair<std::string, std::string>>;
// `base` (without a trailing slash) + `path` + "?" + name=encoded value pairs joined by
// "&"; no "?" when `query` is empty.
std::string buildUrl(std::string_view base, std::string_view path, const Query& query);

// Opens `url` in the browser; when none opens, a message box says so. False then.
bool openUrl(const std::string& url);

// The redirect pages: the maker's site, the sponsor's site and the sign-up page.
std::string redirectUrl(std::string_view button);
void openRedirectPage(std::string_view button);
// The sign-up page for a login the score server does not know, with that login filled in.
std::string signUpUrl(std::string_view loginName);

// Pages on the web server.
std::string sendGameUrl(int gameId, std::string_view sender, std::string_view recipient);
// The member page signs in with the single-use ticket of the last registration, never
// with the password; without a ticket it shows the public lists and a login form.
std::string memberPageUrl(int gameId, std::string_view loginName, std::string_view ticket);
std::string passwordHelpUrl(std::string_view loginName);
std::string libraryDownloadUrl();
std::string newVersionUrl(int version);

// Identity, build, canonicalise through the HTTP library when it is there, open; false when
// no browser opened.
bool openSendGamePage(int gameId, std::string_view sender, std::string_view recipient);
void openMemberPage(int gameId, std::string_view loginName, std::string_view ticket);
// Canonicalises an already built URL, as the send-game and member pages are.
bool openCanonicalPage(const std::string& url);

}  // namespace zorvik::online
