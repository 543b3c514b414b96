// URLs of the game's web pages and the browser opener.
#include "online/pages.h"

#include "online/computer_id.h"
#include "online/config.h"
#include "online/http.h"
#include "platform/dialogs.h"
#include "platform/internet.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "report/protocol.h"

namespace zorvik::online {

std::string percentEncode(std::string_view value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // Where char is signed, a byte above 127 would be negative and its shift would index
        // before the digit table.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            // High half first, then low: byte 0xE9 gives 14 and 9, so "%E9". Text is taken byte by
            // byte, so a UTF-8 character of two bytes becomes two escapes.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// All slashes at the end of `base` are dropped, so `path` has to bring its own. Only values are
// escaped: parameter names go in as they are and must be plain text.
std::string buildUrl(std::string_view base, std::string_view path, const Query& query) {
    std::string url(base);
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += path;
    for (size_t i = 0; i < query.size(); ++i) {
        url += i == 0 ? '?' : '&';
        url += query[i].first;
        url += '=';
        url += percentEncode(query[i].second);
    }
    return url;
}

bool openUrl(const std::string& url) {
    // The message box is shown here, so callers that get false need not tell the player again.
    if (platform::shell().openUrl(url)) return true;
    platform::dialogs().messageBox("Unable to open web browser window", "error",
                                   platform::MessageButtons::Ok);
    return false;
}

std::string redirectUrl(std::string_view button) {
    return buildUrl(config.redirectServer, "/redirect.asp",
                    {{"gameid", "36"}, {"button", std::string(button)}});
}

// The result can be dropped because openUrl has already reported a failure.
void openRedirectPage(std::string_view button) { openUrl(redirectUrl(button)); }

std::string signUpUrl(std::string_view loginName) {
    return buildUrl(config.redirectServer, "/redirect.asp",
                    {{"gameid", std::to_string(report::kGameId)},
                     {"button", "new_user"},
                     {"login", std::string(loginName)}});
}

std::string sendGameUrl(int gameId, std::string_view sender, std::string_view recipient) {
    return buildUrl(config.webServer, "/sendgamefromgame.asp",
                    {{"computerid", computerIdText()},
                     {"gameid", std::to_string(gameId)},
                     {"from", std::string(sender)},
                     {"to", std::string(recipient)}});
}

std::string memberPageUrl(int gameId, std::string_view loginName, std::string_view ticket) {
    Query q{{"computerid", computerIdText()},
            {"gameid", std::to_string(gameId)},
            {"loginname", std::string(loginName)}};
    // Without a ticket the parameter is left out altogether rather than sent empty.
    if (!ticket.empty()) q.emplace_back("ticket", std::string(ticket));
    q.emplace_back("showable", "1");
    return buildUrl(config.webServer, "/user/default.asp", q);
}

std::string passwordHelpUrl(std::string_view loginName) {
    return buildUrl(config.webServer, "/getpass.asp", {{"mail", std::string(loginName)}});
}

std::string libraryDownloadUrl() { return buildUrl(config.webServer, "/dll/", {}); }

// The version number travels under the name "gameid".
std::string newVersionUrl(int version) {
    return buildUrl(config.webServer, "/version.asp", {{"gameid", std::to_string(version)}});
}

bool openCanonicalPage(const std::string& url) {
    // Every value is escaped already; canonicalising keeps the library's view of the URL
    // the one the browser gets. Without the library the URL opens as built.
    std::string canonical = url;
    // connect wants a record to work with; a throwaway one keeps this exchange apart from the
    // shared scoreReport.
    ScoreReport scratch{};
    if (connect(scratch)) {
        std::string out;
        // The result goes to a separate string and is taken over only on success, so a failure
        // leaves the URL as built.
        if (platform::internet().canonicalizeUrl(url, out)) canonical = out;
        disconnect();
    }
    // Reached with or without a connection, and after disconnect when there was one.
    return openUrl(canonical);
}

bool openSendGamePage(int gameId, std::string_view sender, std::string_view recipient) {
    // Must come before the URL is built, since sendGameUrl reads the computer id while composing
    // it.
    refreshComputerId();
    return openCanonicalPage(sendGameUrl(gameId, sender, recipient));
}

void openMemberPage(int gameId, std::string_view loginName, std::string_view ticket) {
    // The same order as in openSendGamePage: memberPageUrl puts the computer id in too.
    refreshComputerId();
    openCanonicalPage(memberPageUrl(gameId, loginName, ticket));
}

}  // namespace zorvik::online
