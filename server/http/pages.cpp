// The pages of the web service. Every value goes through the template layer's escaping.

#include <ctime>

#include "http/site.h"
#include "http/style.h"
#include "report/protocol.h"

namespace zorvik::server {

using html::Html;
using html::render;
using Req = const httplib::Request&;
using Res = httplib::Response&;

namespace {

// The first cookie holds the token that sessionMember() looks up, the second the form token that
// csrfOk() compares with the posted field.
constexpr const char* kSessionCookie = "zs";
constexpr const char* kCsrfCookie = "zc";

// gmtime_r gives UTC, so the date does not depend on the server's time zone: 1700000000 prints as
// 2023-11-14.
std::string dateText(std::int64_t t) {
    char buf[32];
    const std::time_t tt = t;
    std::tm tm{};
    gmtime_r(&tt, &tm);
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// An empty list becomes a single paragraph with the caller's text instead of a table with no rows.
Html listTable(const std::vector<ListEntry>& list, const char* empty) {
    if (list.empty()) return render("<p class=\"empty\">{e}</p>", {{"e", std::string(empty)}});
    std::string rows;
    for (const auto& e : list)
        rows += render(
                    "<tr><td class=\"rank\">{r}</td><td>{n}</td><td class=\"score\">{s}</td>"
                    "<td class=\"date\">{d}</td></tr>",
                    {{"r", std::to_string(e.rank)},
                     {"n", e.name},
                     {"s", std::to_string(e.score)},
                     {"d", dateText(e.reachedAt)}})
                    .text;
    // Each row was rendered, and its values escaped, in the loop above. raw() keeps the finished
    // markup from being escaped a second time.
    return render(
        "<table><thead><tr><th>#</th><th>Player</th><th class=\"score\">Score</th>"
        "<th class=\"date\">Date</th></tr></thead><tbody>{rows}</tbody></table>",
        {{"rows", html::raw(rows)}});
}

// Only the game's own fields: the query the game builds, nothing else, in its order.
std::string memberPageUrl(Req req) {
    // Leaving out ticket and loginpassword is what ends the redirect in memberPage(): the new
    // address no longer meets its condition. Absent parameters are skipped and the separator stays
    // "?" until one is written, so loginname=a with showable=1 gives
    // /user/default.asp?loginname=a&showable=1.
    std::string url = "/user/default.asp";
    const char* keep[] = {"computerid", "gameid", "loginname", "showable"};
    char sep = '?';
    for (const char* k : keep) {
        if (!req.has_param(k)) continue;
        url += sep;
        url += k;
        url += '=';
        url += html::urlEncode(req.get_param_value(k));
        sep = '&';
    }
    return url;
}

}  // namespace

// Walks the "a=1; b=2" pairs of the Cookie header and returns the first value whose name matches
// exactly. A missing cookie and one with an empty value both give "", so callers cannot tell them
// apart.
std::string Site::cookie(Req req, const std::string& name) const {
    const std::string all = req.get_header_value("Cookie");
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        std::string part = all.substr(pos, end - pos);
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        // The length test must come before part[name.size()] is read. Looking for "zs", the part
        // "zs=abc" gives "abc", while "zsx=1" fails because an "x" stands where the "=" must be.
        if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 &&
            part[name.size()] == '=')
            return part.substr(name.size() + 1);
        // After the last pair, end equals the header's size, so this steps past it and the loop
        // stops.
        pos = end + 1;
    }
    return "";
}

// Adds a header rather than replacing one, so a response can carry both the form token from
// context() and a session cookie. The value is written as it is and must not contain a semicolon.
// A maxAge of 0 makes the browser delete the cookie.
void Site::setCookie(Res res, const std::string& name, const std::string& value,
                     long maxAge) const {
    std::string c =
        name + "=" + value + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(maxAge);
    // Browsers return a Secure cookie only over HTTPS, so with this set on a plain HTTP site the
    // form token would not come back and csrfOk() would refuse the forms.
    if (secureCookies_) c += "; Secure";
    res.headers.emplace("Set-Cookie", c);
}

// Collects what a handler needs to know about the caller and may add a Set-Cookie header. Call it
// once per request: for a browser without a token, a second call would make a different one, and a
// form rendered with the first would no longer match the cookie.
Site::Ctx Site::context(Req req, Res res) {
    Ctx ctx;
    ctx.peer = peerOf(req);
    ctx.csrf = cookie(req, kCsrfCookie);
    // A missing cookie arrives as "" and fails this length test like a damaged one. The new token
    // goes into the context as well as the cookie, so the page rendered in this same response
    // already carries the matching field. newCsrf records that the browser did not send it.
    if (ctx.csrf.size() != 43) {
        ctx.csrf = AccountService::newFormToken();
        ctx.newCsrf = true;
        setCookie(res, kCsrfCookie, ctx.csrf, kSessionSeconds);
    }
    ctx.session = cookie(req, kSessionCookie);
    ctx.member = services_.accounts.sessionMember(ctx.session);
    return ctx;
}

// The posted field must equal the cookie. Another site can make a browser post a form here, but it
// cannot read the cookie to fill in the field. A token made during this very request proves
// nothing about the sender, so it is refused before the comparison.
bool Site::csrfOk(Req req, const Ctx& ctx) const {
    return !ctx.newCsrf && AccountService::sameFormToken(req.get_param_value("csrf"), ctx.csrf);
}

// A form whose handler calls csrfOk() must include this field, or its post ends on the "Form
// expired" page or is turned away.
Html Site::csrfField(const Ctx& ctx) const {
    return render("<input type=\"hidden\" name=\"csrf\" value=\"{t}\">", {{"t", ctx.csrf}});
}

// Wraps a body in the common frame and completes the response. The title is text and gets escaped,
// while the body is Html and goes in as markup. The header follows ctx.member, so a handler that
// ends the membership must clear that first, as deletePost() does.
void Site::sendPage(Res res, const Ctx& ctx, const std::string& title, const Html& body,
                    int status) {
    Html account =
        ctx.member
            ? render(
                  "<span class=\"who\">{name}</span><form method=\"post\" action=\"/logout\" "
                  "class=\"inline\">{csrf}<button class=\"link\">Log out</button></form>",
                  {{"name", ctx.member->displayName}, {"csrf", csrfField(ctx)}})
            : html::raw("<a href=\"/user/default.asp\">Log in</a> <a href=\"/signup\">Sign up</a>");
    Html page = render(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>{title} · Zorvik</title><link rel=\"stylesheet\" href=\"/style.css\"><link "
        "rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\"></head>"
        "<body><header><a class=\"brand\" href=\"/\">Zorvik</a><nav>{account}</nav></header>"
        "<main><h1>{title}</h1>{body}</main>"
        "<footer>Zorvik high scores · <a href=\"/about\">About</a> · <a "
        "href=\"/download\">Download</a>"
        "</footer></body></html>\n",
        {{"title", title}, {"account", account}, {"body", body}});
    res.status = status;
    res.set_content(page.text, "text/html; charset=utf-8");
}

// Status 429 tells clients that the refusal is about their rate, not about the content of the
// request.
void Site::tooMany(Res res, const Ctx& ctx) {
    sendPage(
        res, ctx, "Slow down",
        html::raw(
            "<p class=\"notice error\">Too many attempts. Please wait a while and try again.</p>"),
        429);
}

// The text in `again` goes into the page unescaped because it holds links, so pass only fixed
// markup, never anything taken from the request.
void Site::formExpired(Res res, const Ctx& ctx, const char* again) {
    sendPage(res, ctx, "Form expired", html::raw(again), 403);
}

// The shared ending for answers a handler has no page of its own for. Callers must deal with Done
// first: it would fall into the default case and be shown as an error with status 400. Invalid and
// WrongPassword also land there unless the handler catches them earlier.
void Site::sendAnswer(Res res, const Ctx& ctx, const AccountResult& r) {
    switch (r.answer) {
        case AccountAnswer::Busy:
            return sendPage(
                res, ctx, "Busy",
                html::raw("<p class=\"notice error\">The server is busy; try again soon.</p>"),
                503);
        case AccountAnswer::TooMany: return tooMany(res, ctx);
        case AccountAnswer::LinkNotValid:
            return sendPage(res, ctx, "Link not valid",
                            html::raw("<p class=\"notice error\">This link was used already or "
                                      "has expired.</p>"),
                            400);
        default:
            return sendPage(res, ctx, "Error",
                            render("<p class=\"notice error\">{e}</p>", {{"e", r.message}}), 400);
    }
}

// Call this after a change to the scores. It only moves the generation on and leaves the old lists
// in place, so that listsHtml() still has a copy to hand out while one request builds the next.
void Site::dropLists() {
    std::lock_guard lock(listsMutex_);
    ++listsGeneration_;
}

// Serves both lists from a copy that counts as fresh for one second, or until dropLists() is
// called. The mutex guards the cached copy and its bookkeeping but is not held during the database
// query, so other requests are not held up by it. Before a first copy exists there is nothing to
// hand out, and simultaneous requests each build their own.
Html Site::listsHtml(Ctx&) {
    std::uint64_t generation;
    {
        std::lock_guard lock(listsMutex_);
        const bool fresh = lists_ && listsBuiltFor_ == listsGeneration_ &&
                           std::chrono::steady_clock::now() - listsAt_ < std::chrono::seconds(1);
        // One request rebuilds; the others keep serving the copy they have meanwhile, so
        // that a report does not send every waiting request to the database at once.
        if (fresh || (lists_ && listsRebuilding_)) return *lists_;
        listsRebuilding_ = true;
        // Taken before the query, so a change during it is not lost. If the generation goes from 5
        // to 6 while the lists are being read, the copy is stored as built for 5 and the next
        // request builds again. Reading the number afterwards would mark old lists as current.
        generation = listsGeneration_;
    }
    std::optional<Html> out;
    try {
        const TopLists top = services_.lists.top(20);
        out = render(
            "<div class=\"lists\"><section><h2>This week</h2>{week}</section>"
            "<section><h2>All time</h2>{all}</section></div>",
            {{"week", listTable(top.thisWeek, "No scores yet this week. Be the first!")},
             {"all", listTable(top.allTime, "No scores yet.")}});
    } catch (...) {
        // Without this reset, one failed query would leave the flag set, and from then on requests
        // would get the old copy with nobody rebuilding it.
        std::lock_guard lock(listsMutex_);
        listsRebuilding_ = false;
        throw;
    }
    std::lock_guard lock(listsMutex_);
    lists_ = *out;
    listsAt_ = std::chrono::steady_clock::now();
    listsBuiltFor_ = generation;
    listsRebuilding_ = false;
    return *out;
}

// An empty error leaves the notice out. `next` travels as a hidden field and comes back to
// loginPost(), which picks the page to open after a successful login.
Html Site::loginForm(const Ctx& ctx, const std::string& next, const std::string& error) {
    return render(
        "<section class=\"card\"><h2>Log in</h2>{error}<form method=\"post\" "
        "action=\"/login\">{csrf}"
        "<input type=\"hidden\" name=\"next\" value=\"{next}\">"
        "<label>E-mail<input type=\"email\" name=\"login\" maxlength=\"64\" required "
        "autocomplete=\"username\">"
        "</label><label>Password<input type=\"password\" name=\"password\" maxlength=\"16\" "
        "required "
        "autocomplete=\"current-password\"></label><button>Log in</button></form>"
        "<p class=\"small\"><a href=\"/getpass.asp\">Forgot your password?</a> · "
        "<a href=\"/signup\">New here? Sign up</a></p></section>",
        {{"csrf", csrfField(ctx)},
         {"next", next},
         {"error",
          error.empty() ? Html{} : render("<p class=\"notice error\">{e}</p>", {{"e", error}})}});
}

// Shows the same lists to everyone; only the header from sendPage() depends on who is logged in.
void Site::home(Req req, Res res) {
    Ctx ctx = context(req, res);
    Html intro = html::raw(
        "<p class=\"lead\">Serve the guests, keep the dancers dancing and register your best score "
        "from "
        "the game.</p>");
    sendPage(res, ctx, "High scores",
             render("{intro}{lists}", {{"intro", intro}, {"lists", listsHtml(ctx)}}));
}

// Works in two rounds when the game opens it. The first request carries a ticket, which is
// exchanged for a session cookie and answered with a redirect. The second arrives with that cookie
// and a short address, and renders the page. A visitor without a session gets the login form above
// the lists instead of their standings.
void Site::memberPage(Req req, Res res) {
    Ctx ctx = context(req, res);
    // A loginpassword on its own also leads to the redirect, though it is not checked here; the
    // point is to get it out of the address bar.
    if (req.has_param("ticket") || req.has_param("loginpassword")) {
        // Redeem the game's ticket once, then drop it (and any password) from the address.
        if (req.has_param("ticket")) {
            auto session = services_.accounts.redeemTicket(req.get_param_value("ticket"),
                                                           req.get_param_value("loginname"),
                                                           req.get_param_value("computerid"));
            // A refused ticket is not reported. The redirect still happens, and the page then
            // shows the login form unless the browser already had a working session.
            if (session) startSession(res, *session);
        }
        // 303 has the browser fetch the new address with GET, so reloading the page does not
        // present the ticket again.
        res.status = 303;
        res.set_header("Location", memberPageUrl(req));
        return;
    }
    Html mine;
    if (ctx.member) {
        // Each standing is optional: a member without a score in that period gets "no score yet"
        // instead of a score and rank.
        const MemberStandings mineNow = services_.lists.standings(ctx.member->id);
        auto line = [](const char* label, const std::optional<Standing>& s) {
            if (!s) return render("<p>{l}: no score yet</p>", {{"l", std::string(label)}});
            return render("<p>{l}: <strong>{s}</strong>, rank {r}</p>",
                          {{"l", std::string(label)},
                           {"s", std::to_string(s->score)},
                           {"r", std::to_string(s->rank)}});
        };
        mine = render(
            "<section class=\"card\"><h2>Your best, {name}</h2>{all}{week}"
            "<details><summary>Delete my account</summary><form method=\"post\" "
            "action=\"/account/delete\">"
            "{csrf}<p class=\"small\">This removes your account and all your scores for good.</p>"
            "<label>Password<input type=\"password\" name=\"password\" maxlength=\"16\" "
            "required></label>"
            "<button class=\"danger\">Delete my account</button></form></details></section>",
            {{"name", ctx.member->displayName},
             {"all", line("All time", mineNow.allTime)},
             {"week", line("This week", mineNow.thisWeek)},
             {"csrf", csrfField(ctx)}});
    } else {
        mine = loginForm(ctx, "/user/default.asp");
    }
    sendPage(res, ctx, "Member page",
             render("{mine}{lists}", {{"mine", mine}, {"lists", listsHtml(ctx)}}));
}

// Affects the browser's next request only. The context of the current one was read from the old
// cookies and still shows the visitor as before, which is why the callers answer with a redirect
// and not a page.
void Site::startSession(Res res, const std::string& token) {
    setCookie(res, kSessionCookie, token, kSessionSeconds);
}

// Maps the game's buttons to addresses. The target stays empty for another gameid, an unknown
// button or an address left blank in the configuration, and all three end in the 404 page. The
// context is made only for that page, so a redirect sets no cookie.
void Site::redirectPage(Req req, Res res) {
    const std::string button = req.get_param_value("button");
    std::string target;
    if (req.get_param_value("gameid") == std::to_string(report::kGameId)) {
        if (button == "tolvo")
            target = config_.tolvoUrl;
        else if (button == "client")
            target = config_.clientUrl;
        else if (button == "new_user")
            target = "/signup";  // with the login the score server did not know, if any
        const std::string login = req.get_param_value("login");
        // signupForm() reads this parameter to fill in the e-mail field. It is encoded because a
        // login may contain characters such as "&" that would otherwise split the query.
        if (button == "new_user" && !login.empty()) target += "?login=" + html::urlEncode(login);
    }
    if (target.empty()) {
        Ctx ctx = context(req, res);
        sendPage(res, ctx, "Not found",
                 html::raw("<p>There is no such page.</p><p><a href=\"/\">Home</a></p>"), 404);
        return;
    }
    res.status = 302;
    res.set_header("Location", target);
}

// The login from the address is cut to the 64 characters the field accepts. The limits in the
// markup only guide the browser: signupPost() passes on whatever was sent, so the account service
// has to judge it.
void Site::signupForm(Req req, Res res) {
    Ctx ctx = context(req, res);
    sendPage(
        res, ctx, "Sign up",
        render("<section class=\"card\"><form method=\"post\" action=\"/signup\">{csrf}"
               "<label>E-mail (your login, never shown)<input type=\"email\" name=\"login\" "
               "maxlength=\"64\" value=\"{login}\" "
               "required autocomplete=\"username\"></label>"
               "<label>Name on the lists<input name=\"name\" maxlength=\"24\" required></label>"
               "<label>Password (up to 16 characters)<input type=\"password\" name=\"password\" "
               "maxlength=\"16\" minlength=\"6\" required autocomplete=\"new-password\"></label>"
               "<label>Password again<input type=\"password\" name=\"password2\" maxlength=\"16\" "
               "required autocomplete=\"new-password\"></label>"
               "<button>Sign up</button></form></section>",
               {{"csrf", csrfField(ctx)}, {"login", req.get_param_value("login").substr(0, 64)}}));
}

// The form token is checked before the account service is called, so a forged post has no effect
// there. The password fields go over as typed, and comparing the two is left to signUp().
void Site::signupPost(Req req, Res res) {
    Ctx ctx = context(req, res);
    if (!csrfOk(req, ctx))
        return formExpired(res, ctx, "<p>Please <a href=\"/signup\">try again</a>.</p>");
    const AccountResult r = services_.accounts.signUp(
        {req.get_param_value("login"), req.get_param_value("name"), req.get_param_value("password"),
         req.get_param_value("password2")},
        ctx.peer);
    // Rejected input gets its own page with a link back to the form. This must come before
    // sendAnswer(), which would show the same message under the title "Error" and without the
    // link.
    if (r.answer == AccountAnswer::Invalid)
        return sendPage(
            res, ctx, "Sign up",
            render("<p class=\"notice error\">{e}</p><p><a href=\"/signup\">Back</a></p>",
                   {{"e", r.message}}),
            400);
    if (r.answer != AccountAnswer::Done) return sendAnswer(res, ctx, r);
    sendPage(res, ctx, "Check your mail",
             render("<p class=\"notice\">We sent a confirmation link to <strong>{a}</strong>. Open "
                    "it to finish "
                    "signing up.</p>",
                    {{"a", r.login}}));
}

// Takes its proof from the token in the mailed link, so there is no form token to check.
// Confirming does not log the member in: no session cookie is set, and the page offers the login
// form.
void Site::confirm(Req req, Res res) {
    Ctx ctx = context(req, res);
    const AccountResult r = services_.accounts.confirm(req.get_param_value("token"));
    if (r.answer != AccountAnswer::Done) return sendAnswer(res, ctx, r);
    sendPage(res, ctx, "Welcome!",
             render("<p class=\"notice\">Your account is confirmed. Register your scores from the "
                    "game, or log "
                    "in here.</p>{login}",
                    {{"login", loginForm(ctx, "/user/default.asp")}}));
}

// A wrong password and an unconfirmed account both bring the form back with the service's message
// and status 401. That form leads to the member page afterwards, whatever `next` was in the failed
// post. Other failures go through sendAnswer().
void Site::loginPost(Req req, Res res) {
    Ctx ctx = context(req, res);
    if (!csrfOk(req, ctx))
        return formExpired(res, ctx, "<p>Please <a href=\"/user/default.asp\">try again</a>.</p>");
    const AccountResult r = services_.accounts.logIn(req.get_param_value("login"),
                                                     req.get_param_value("password"), ctx.peer);
    if (r.answer == AccountAnswer::WrongPassword || r.answer == AccountAnswer::NotConfirmed)
        return sendPage(res, ctx, "Log in",
                        render("{f}", {{"f", loginForm(ctx, "/user/default.asp", r.message)}}),
                        401);
    if (r.answer != AccountAnswer::Done) return sendAnswer(res, ctx, r);
    // Only a Done answer gets this far, so the session token is not stored for a login that
    // failed.
    startSession(res, r.session);
    res.status = 303;
    const std::string next = req.get_param_value("next");
    // Only our own pages: no open redirect.
    res.set_header("Location",
                   next.starts_with("/") && !next.starts_with("//") ? next : "/user/default.asp");
}

// Logging out has two halves: logOut() ends the session on the server, and a lifetime of 0 removes
// the cookie from the browser. The 303 then leads to the start page with a GET.
void Site::logoutPost(Req req, Res res) {
    Ctx ctx = context(req, res);
    if (csrfOk(req, ctx)) services_.accounts.logOut(ctx.session);
    setCookie(res, kSessionCookie, "", 0);
    res.status = 303;
    res.set_header("Location", "/");
}

// A `mail` parameter in the address fills in the field, so a link can bring the visitor's address
// along.
void Site::getpassForm(Req req, Res res) {
    Ctx ctx = context(req, res);
    sendPage(res, ctx, "Forgot your password?",
             render("<section class=\"card\"><p>We mail you a link to choose a new password.</p>"
                    "<form method=\"post\" action=\"/getpass.asp\">{csrf}<label>E-mail<input "
                    "type=\"email\" "
                    "name=\"mail\" maxlength=\"64\" required value=\"{mail}\"></label>"
                    "<button>Mail me a link</button></form></section>",
                    {{"csrf", csrfField(ctx)}, {"mail", req.get_param_value("mail")}}));
}

// The final page stays neutral only while requestReset() answers Done for an unknown address too.
// A separate answer for that case would reach sendAnswer() and reveal who is a member.
void Site::getpassPost(Req req, Res res) {
    Ctx ctx = context(req, res);
    if (!csrfOk(req, ctx))
        return formExpired(res, ctx, "<p>Please <a href=\"/getpass.asp\">try again</a>.</p>");
    const AccountResult r = services_.accounts.requestReset(req.get_param_value("mail"), ctx.peer);
    if (r.answer != AccountAnswer::Done) return sendAnswer(res, ctx, r);
    // The same answer whether or not the address belongs to a member.
    sendPage(res, ctx, "Check your mail",
             html::raw("<p class=\"notice\">If that address belongs to a member, a link to choose "
                       "a new password "
                       "is on its way.</p>"));
}

// Does not check the token, only carries it on in a hidden field. Opening the link therefore does
// not use it up, and an expired one is noticed when the form is posted.
void Site::resetForm(Req req, Res res) {
    Ctx ctx = context(req, res);
    sendPage(
        res, ctx, "Choose a new password",
        render(
            "<section class=\"card\"><form method=\"post\" action=\"/reset\">{csrf}"
            "<input type=\"hidden\" name=\"token\" value=\"{token}\">"
            "<label>New password<input type=\"password\" name=\"password\" minlength=\"6\" "
            "maxlength=\"16\" "
            "required autocomplete=\"new-password\"></label><label>Again<input type=\"password\" "
            "name=\"password2\" maxlength=\"16\" required autocomplete=\"new-password\"></label>"
            "<button>Save</button></form></section>",
            {{"csrf", csrfField(ctx)}, {"token", req.get_param_value("token")}}));
}

// The mailed token says whose password changes, so no session is needed. Input the service calls
// Invalid is shown with its own message, while a used or expired link takes the LinkNotValid case
// of sendAnswer().
void Site::resetPost(Req req, Res res) {
    Ctx ctx = context(req, res);
    if (!csrfOk(req, ctx))
        return formExpired(res, ctx, "<p>Open the link from the mail again.</p>");
    const AccountResult r =
        services_.accounts.reset(req.get_param_value("token"), req.get_param_value("password"),
                                 req.get_param_value("password2"));
    if (r.answer == AccountAnswer::Invalid)
        return sendPage(res, ctx, "Choose a new password",
                        render("<p class=\"notice error\">{e}</p>", {{"e", r.message}}), 400);
    if (r.answer != AccountAnswer::Done) return sendAnswer(res, ctx, r);
    // No session is started here; the member logs in with the new password through the form on
    // this page.
    sendPage(res, ctx, "Password changed",
             render("<p class=\"notice\">Your new password is set.</p>{l}",
                    {{"l", loginForm(ctx, "/user/default.asp")}}));
}

// Deleting takes a live session, a valid form token and the password again. If either of the first
// two is missing, nothing is touched and the visitor goes back to the member page, which offers
// the login form if the session has ended.
void Site::deletePost(Req req, Res res) {
    Ctx ctx = context(req, res);
    if (!ctx.member || !csrfOk(req, ctx)) {
        res.status = 303;
        res.set_header("Location", "/user/default.asp");
        return;
    }
    const AccountResult r =
        services_.accounts.deleteAccount(*ctx.member, req.get_param_value("password"));
    if (r.answer == AccountAnswer::WrongPassword)
        return sendPage(res, ctx, "Not deleted",
                        render("<p class=\"notice error\">{e}</p>"
                               "<p><a href=\"/user/default.asp\">Back</a></p>",
                               {{"e", r.message}}),
                        401);
    if (r.answer != AccountAnswer::Done) return sendAnswer(res, ctx, r);
    // Done only after the account is gone: moved ahead of the deletion, a rebuild in between could
    // store lists that still contain the member and count as current.
    dropLists();
    setCookie(res, kSessionCookie, "", 0);
    // The context was filled before the deletion. Without this, the header would still greet the
    // deleted member and offer to log out.
    ctx.member.reset();
    sendPage(res, ctx, "Account deleted",
             html::raw("<p class=\"notice\">Your account and all its scores are gone.</p>"));
}

// Fills the form from the parameters in the address. The computerid has no visible field and is
// passed on hidden, cut to 64 characters, because sendGamePost() hands it to the account service
// along with the sender and the recipient.
void Site::sendGameForm(Req req, Res res) {
    Ctx ctx = context(req, res);
    const std::string from = req.get_param_value("from"), to = req.get_param_value("to");
    sendPage(res, ctx, "Send the game to a friend",
             render("<section class=\"card\"><p>We will mail your friend a link to download "
                    "Zorvik. The mail "
                    "names you as the sender.</p><form method=\"post\" "
                    "action=\"/sendgamefromgame.asp\">{csrf}"
                    "<input type=\"hidden\" name=\"computerid\" value=\"{cid}\">"
                    "<label>From<input type=\"email\" name=\"from\" maxlength=\"64\" required "
                    "value=\"{from}\">"
                    "</label><label>To<input type=\"email\" name=\"to\" maxlength=\"64\" required "
                    "value=\"{to}\">"
                    "</label><button>Send</button></form></section>",
                    {{"csrf", csrfField(ctx)},
                     {"cid", req.get_param_value("computerid").substr(0, 64)},
                     {"from", from},
                     {"to", to}}));
}

void Site::sendGamePost(Req req, Res res) {
    Ctx ctx = context(req, res);
    if (!csrfOk(req, ctx))
        return formExpired(res, ctx, "<p>Please open the page from the game again.</p>");
    const AccountResult r =
        services_.accounts.sendGame(req.get_param_value("from"), req.get_param_value("to"),
                                    req.get_param_value("computerid"), ctx.peer);
    if (r.answer == AccountAnswer::Invalid)
        return sendPage(res, ctx, "Send the game",
                        render("<p class=\"notice error\">{e}</p>", {{"e", r.message}}), 400);
    if (r.answer != AccountAnswer::Done) return sendAnswer(res, ctx, r);
    // The recipient shown is the address in the result's `login`, not the raw field from the post.
    sendPage(res, ctx, "Sent",
             render("<p class=\"notice\">The game is on its way to <strong>{to}</strong>.</p>",
                    {{"to", r.login}}));
}

// Here gameid is compared with the configured version, not with the fixed id that redirectPage()
// expects. With version 3 configured, gameid=3 gets the download page, while 2, 4 or no gameid
// gets "Up to date". A configured version of 1 or less means there is nothing newer to announce.
void Site::versionPage(Req req, Res res) {
    Ctx ctx = context(req, res);
    const std::string asked = req.get_param_value("gameid");
    if (config_.version > 1 && asked == std::to_string(config_.version))
        sendPage(res, ctx, "A new version",
                 render("<p class=\"notice\">Version {v} of Zorvik is out.</p><p><a "
                        "href=\"/download\">Download "
                        "it here</a>.</p>",
                        {{"v", std::to_string(config_.version)}}));
    else
        sendPage(res, ctx, "Up to date",
                 html::raw("<p class=\"notice\">You have the latest version.</p>"));
}

void Site::dllPage(Req req, Res res) {
    Ctx ctx = context(req, res);
    sendPage(res, ctx, "The Internet library",
             html::raw("<p>The game talks to this server through libcurl. On Debian or Ubuntu "
                       "install it with</p>"
                       "<pre>sudo apt-get install libcurl4</pre><p>and start the game again.</p>"));
}

// The text is escaped and set as a single paragraph, so markup in it would appear literally; use
// sendPage() for a body with links.
void Site::infoPage(Req req, Res res, const std::string& title, const std::string& text) {
    Ctx ctx = context(req, res);
    sendPage(res, ctx, title, render("<p>{t}</p>", {{"t", text}}));
}

}  // namespace zorvik::server
