/*
 * Turns the query parameters the game puts in an address into a page or a redirect. Apart from
 * redirectPage, a handler first takes its PageContext from site.context, then calls the account,
 * list or report services where it needs them and ends in site.sendPage. The member page takes two
 * requests when a ticket comes along: the first redeems it and redirects to a shorter address, the
 * second shows standings and reports to a member, or the login form to a visitor without a
 * session. Sending the game is also a pair: the GET form supplies the token and fields that the
 * POST handler reads.
 */
#include "http/game_pages.h"

#include "http/account_pages.h"
#include "http/info_pages.h"
#include "report/protocol.h"

namespace zorvik::server {

using html::Html;
using html::render;
using Runs = Site::Runs;

namespace {

// Only the game's own fields: the query the game builds, nothing else, in its order.
std::string memberPageUrl(const Request& req) {
    // The result must hold neither ticket nor loginpassword: memberPage redirects here whenever
    // one of them is present, so keeping either would make the browser loop.
    std::string url = "/user/default.asp";
    const char* keep[] = {"computerid", "gameid", "loginname", "showable"};
    // The first kept field gets '?', later ones '&', however many are absent. For ticket=x,
    // gameid=7 and loginname "a b" the result is /user/default.asp?gameid=7&loginname=a%20b.
    char sep = '?';
    for (const char* k : keep) {
        if (!req.hasParam(k)) continue;
        url += sep;
        url += k;
        url += '=';
        url += html::urlEncode(req.param(k));
        sep = '&';
    }
    return url;
}

// The member's own reports with what became of each; the newest few only.
Html reportsHtml(const MemberReports& mine, bool verifiedLists, bool inPage) {
    // Returning here also keeps an empty table and its heading row off the page.
    if (mine.newest.empty())
        return html::raw(
            "<section class=\"reports\"><h2>Your reports</h2><p class=\"empty\">No score "
            "registered yet. Register your best from the game after it is over.</p></section>");
    std::string rows;
    // The verdict's word doubles as a CSS class. "not verified" would be read as two classes, one
    // of them "verified", so it is replaced by the single word "unverified". A report without a
    // recording gets an empty replay cell, which keeps the columns aligned.
    for (const MemberReport& r : mine.newest)
        rows += render(
                    "<tr><td class=\"when\">{day}<span class=\"time\"> {time}</span></td><td "
                    "class=\"score\">{s}</td>"
                    "<td class=\"verdict {w}\">{v}</td><td class=\"watch\">{watch}</td></tr>",
                    {{"day", utcText(r.receivedAt)},
                     {"time", utcText(r.receivedAt, "%H:%M")},
                     {"s", std::to_string(r.score)},
                     {"w", r.verdict.word == "not verified" ? "unverified" : r.verdict.word},
                     {"v", r.verdict.text},
                     {"watch", r.recording ? watchLinks(r.id, inPage) : Html{}}})
                    .text;
    // Signed 64 bits, for the comparison with the total. With 20 rows and a total of 57 the line
    // reads "The newest 20 of your 57 reports."; when the total is no larger than the rows shown,
    // there is no such line.
    const std::int64_t shown = static_cast<std::int64_t>(mine.newest.size());
    Html more = mine.total > shown
                    ? render("<p class=\"small\">The newest {n} of your {all} reports.</p>",
                             {{"n", std::to_string(shown)}, {"all", std::to_string(mine.total)}})
                    : Html{};
    // The rows were escaped when each was rendered, so they go in through html::raw; passing them
    // as a string would escape their tags and show them as text.
    return render(
        "<section class=\"reports\"><h2>Your reports</h2><table><thead><tr><th>Sent (UTC)</th>"
        "<th class=\"score\">Score</th><th>Verdict</th><th "
        "class=\"watch\">Replay</th></tr></thead><tbody>{rows}</tbody>"
        "</table>{more}{how}</section>",
        {{"rows", html::raw(rows)},
         {"more", more},
         {"how", verifiedLists ? html::raw("<p class=\"small\">A score enters the lists once the "
                                           "server has re-played the game's recording and it "
                                           "ends at that score.</p>")
                               : Html{}}});
}

// A request with a ticket or a password is answered with a redirect alone. The page itself is
// built on the request that follows, when site.context can find the member by the new session.
void memberPage(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    // A loginpassword on its own also leads to the redirect, but it is not used to log in: its
    // value is never read here.
    if (req.hasParam("ticket") || req.hasParam("loginpassword")) {
        // Redeem the game's ticket once, then drop it (and any password) from the address.
        if (req.hasParam("ticket")) {
            // The ticket is redeemed together with the login name and computer id that came with
            // it. When that yields no session the redirect still follows, and the visitor meets
            // the login form there unless an earlier session holds.
            auto session = site.services().accounts.redeemTicket(
                req.param("ticket"), req.param("loginname"), req.param("computerid"));
            if (session) site.startSession(res, *session);
        }
        // 303 makes the browser fetch the new address with GET, and the ticket's address is
        // replaced by the one memberPageUrl builds.
        res.status = 303;
        res.set("Location", memberPageUrl(req));
        return;
    }
    Html mine;
    if (ctx.member) {
        const MemberStandings now = site.services().lists.standings(ctx.member->id);
        // Formats one standing. A list the member has no score in comes as an empty optional and
        // must not be dereferenced, hence the early return. A score of 1200 at rank 3 under "This
        // week" gives "This week: 1200, rank 3".
        auto line = [](const char* label, const std::optional<Standing>& s) {
            if (!s) return render("<p>{l}: no score yet</p>", {{"l", std::string(label)}});
            return render("<p>{l}: <strong>{s}</strong>, rank {r}</p>",
                          {{"l", std::string(label)},
                           {"s", std::to_string(s->score)},
                           {"r", std::to_string(s->rank)}});
        };
        // The deletion form posts to an account page, so it carries the token from site.csrfField
        // and asks for the password again. The displayed name is a plain string and is escaped by
        // render, while the standings and the token field are already Html.
        mine = render(
            "<section class=\"card\"><h2>Your best, {name}</h2>{all}{week}"
            "<details><summary>Delete my account</summary><form method=\"post\" "
            "action=\"/account/delete\">"
            "{csrf}<p class=\"small\">This removes your account and all your scores for good.</p>"
            "<label>Password<input type=\"password\" name=\"password\" maxlength=\"16\" "
            "required></label>"
            "<button class=\"danger\">Delete my account</button></form></details></section>",
            {{"name", ctx.member->displayName},
             {"all", line("All time", now.allTime)},
             {"week", line("This week", now.thisWeek)},
             {"csrf", site.csrfField(ctx)}});
        // The reports follow the closed card as a section of their own. The note on re-played
        // recordings appears for every setting of config().lists except "all".
        mine.text += reportsHtml(site.services().memberReports.recent(ctx.member->id),
                                 site.config().lists != "all", site.playable())
                         .text;
    } else {
        // The second visit after a failed ticket ends here too. The form is given the bare member
        // page as its next address, without the game's query fields.
        mine = loginForm(site, ctx, "/user/default.asp");
    }
    site.sendPage(res, ctx, "Member page",
                  render("{mine}{play}{lists}",
                         {{"mine", mine}, {"play", playLink(site)}, {"lists", site.listsHtml()}}),
                  200, "Your Zorvik scores and ranks, this week and of all time.");
}

// An empty target stands for "no match" throughout: a wrong gameid, an unknown button and a
// configured address that is empty all end in the same not-found answer.
void redirectPage(Site& site, const Request& req, Response& res) {
    const std::string button = req.param("button");
    std::string target;
    if (req.param("gameid") == std::to_string(report::kGameId)) {
        if (button == "tolvo")
            target = site.config().tolvoUrl;
        else if (button == "client")
            target = site.config().clientUrl;
        else if (button == "new_user")
            target = "/signup";  // with the login the score server did not know, if any
        // The login is encoded because it becomes a query value of its own: "a&b" gives
        // /signup?login=a%26b, where a bare '&' would start another parameter. It is added for
        // new_user only, so the configured addresses go out unchanged.
        const std::string login = req.param("login");
        if (button == "new_user" && !login.empty()) target += "?login=" + html::urlEncode(login);
    }
    if (target.empty()) return site.notFound(req, res);
    res.status = 302;
    res.set("Location", target);
}

// Addresses in the query prefill the form, and render escapes them inside the value attributes.
// The computer id travels in a hidden field, cut to 64 bytes, because sendGamePost reads it from
// the form.
void sendGameForm(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    site.sendPage(res, ctx, "Send the game to a friend",
                  render("<section class=\"card\"><p>We will mail your friend a link to download "
                         "Zorvik. The mail names you as the sender.</p><form method=\"post\" "
                         "action=\"/sendgamefromgame.asp\">{csrf}"
                         "<input type=\"hidden\" name=\"computerid\" value=\"{cid}\">"
                         "<label>From<input type=\"email\" name=\"from\" maxlength=\"64\" "
                         "required value=\"{from}\">"
                         "</label><label>To<input type=\"email\" name=\"to\" maxlength=\"64\" "
                         "required value=\"{to}\">"
                         "</label><button>Send</button></form></section>",
                         {{"csrf", site.csrfField(ctx)},
                          {"cid", req.param("computerid").substr(0, 64)},
                          {"from", req.param("from")},
                          {"to", req.param("to")}}),
                  200, "Send Zorvik, a small arcade game, to a friend.");
}

void sendGamePost(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    // The token is checked before the service call, so an expired form causes no mail.
    if (!site.csrfOk(req, ctx))
        return site.formExpired(res, ctx, "<p>Please open the page from the game again.</p>");
    const AccountResult r = site.services().accounts.sendGame(req.param("from"), req.param("to"),
                                                              req.param("computerid"), ctx.peer);
    // Invalid input is answered here with the service's own message and status 400. The other
    // outcomes short of Done go to site.sendAnswer, so the lines below them can assume success.
    if (r.answer == AccountAnswer::Invalid)
        return site.sendPage(res, ctx, "Send the game",
                             render("<p class=\"notice error\">{e}</p>", {{"e", r.message}}), 400);
    if (r.answer != AccountAnswer::Done) return site.sendAnswer(res, ctx, r);
    // The recipient shown is r.login from the service's answer, not the "to" field as it was
    // typed.
    site.sendPage(res, ctx, "Sent",
                  render("<p class=\"notice\">The game is on its way to <strong>{to}</strong>.</p>",
                         {{"to", r.login}}));
}

// Here gameid is compared with the configured version, whereas redirectPage compares it with
// report::kGameId. The comparison is on text, so "03" does not match version 3. A configured
// version of 1 or less gives the "latest version" page whatever the query says.
void versionPage(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    const int version = site.config().version;
    if (version > 1 && req.param("gameid") == std::to_string(version))
        site.sendPage(res, ctx, "A new version",
                      render("<p class=\"notice\">Version {v} of Zorvik is out.</p><p><a "
                             "href=\"/download\">Download it here</a>.</p>",
                             {{"v", std::to_string(version)}}));
    else
        site.sendPage(res, ctx, "Up to date",
                      html::raw("<p class=\"notice\">You have the latest version.</p>"));
}

void dllPage(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    site.sendPage(res, ctx, "The Internet library",
                  html::raw("<p>The game talks to this server through libcurl. On Debian or "
                            "Ubuntu install it with</p><pre>sudo apt-get install libcurl4</pre>"
                            "<p>and start the game again.</p>"));
}

}  // namespace

// site.page adapts the handlers, which take the Site as their first argument, to the form a route
// expects. The two sendgamefromgame.asp routes share a path and differ by method: GET shows the
// form and POST handles it.
void addGamePages(Site& site) {
    site.route("GET", "/user/default.asp", Runs::OnWorker, site.page(memberPage));
    site.route("GET", "/redirect.asp", Runs::OnWorker, site.page(redirectPage));
    site.route("GET", "/sendgamefromgame.asp", Runs::OnWorker, site.page(sendGameForm));
    site.route("POST", "/sendgamefromgame.asp", Runs::OnWorker, site.page(sendGamePost));
    site.route("GET", "/version.asp", Runs::OnWorker, site.page(versionPage));
    site.route("GET", "/dll/", Runs::OnWorker, site.page(dllPage));
}

}  // namespace zorvik::server
