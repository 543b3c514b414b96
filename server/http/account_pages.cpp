/*
 * Serves the pages of a member's account: sign-up, confirmation, login, logout, password reset and
 * deletion. addAccountPages registers the routes. The handlers build a PageContext first, and
 * those for posted forms check the form's token before they call the account service. The
 * service's answer then picks the reply: a form or message with an error status, a redirect, a
 * success page, or sendAnswer for the outcomes a handler does not treat itself. Session and token
 * changes are made on the response before the page or redirect is completed.
 */
#include "http/account_pages.h"

namespace zorvik::server {

using html::Html;
using html::render;
using Runs = Site::Runs;

namespace {

// What a sign-up form showed: the values typed (never the passwords) and, beside the field
// it concerns, what was wrong.
struct SignUpShown {
    std::string login, name;
    // An empty `field` means nothing was wrong, and the form shows no notes. A name other than the
    // three would match no input, and its message would not appear.
    std::string field, message;  // field: login, name or password
};

// Used for the first, blank form and for the one sent back after a refused try. The password
// inputs carry no value, so they have to be typed again.
Html signUpForm(const Site& site, const PageContext& ctx, const SignUpShown& shown) {
    // The id built here, such as "login-error", is the one `described` points to, so both must
    // keep the same pattern for screen readers to tie the message to its input.
    auto note = [&](const char* field) {
        if (shown.field != field) return Html{};
        return render("<span class=\"field-error\" id=\"{f}-error\">{m}</span>",
                      {{"f", std::string(field)}, {"m", shown.message}});
    };
    auto described = [&](const char* field) {
        return shown.field == field
                   ? render(" aria-invalid=\"true\" aria-describedby=\"{f}-error\"",
                            {{"f", std::string(field)}})
                   : Html{};
    };
    // The length limits and `required` act in the browser; what counts for the account is the
    // answer of signUp. The d… placeholders stand inside the input tag and take attributes, while
    // the e… ones stand after it and take the visible note.
    return render(
        "<section class=\"card\"><form method=\"post\" action=\"/signup\">{csrf}"
        "<label>E-mail (your login, never shown)<input type=\"email\" name=\"login\" "
        "maxlength=\"64\" required autocomplete=\"username\" value=\"{login}\"{dlogin}>{elogin}"
        "</label>"
        "<label>Name on the lists<input name=\"name\" maxlength=\"24\" required "
        "value=\"{name}\"{dname}>{ename}</label>"
        "<label>Password (6 to 16 characters)<input type=\"password\" name=\"password\" "
        "maxlength=\"16\" minlength=\"6\" required autocomplete=\"new-password\"{dpw}>{epw}"
        "</label>"
        "<label>Password again<input type=\"password\" name=\"password2\" maxlength=\"16\" "
        "minlength=\"6\" required autocomplete=\"new-password\"></label>"
        "<button>Sign up</button></form></section>",
        {{"csrf", site.csrfField(ctx)},
         {"login", shown.login},
         {"name", shown.name},
         {"dlogin", described("login")},
         {"dname", described("name")},
         {"dpw", described("password")},
         {"elogin", note("login")},
         {"ename", note("name")},
         {"epw", note("password")}});
}

// The token is checked before the service is called, so an expired form creates nothing and sends
// no mail.
void signupPost(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    if (!site.csrfOk(req, ctx))
        return site.formExpired(res, ctx, "<p>Please <a href=\"/signup\">try again</a>.</p>");
    const AccountResult r = site.services().accounts.signUp(
        {req.param("login"), req.param("name"), req.param("password"), req.param("password2")},
        ctx.peer);
    // Invalid is the answer that concerns one field, so the form comes back with the message
    // beside it. What was typed is cut to the inputs' own maxlength, 64 and 24, so that an
    // oversized request is not echoed in full.
    if (r.answer == AccountAnswer::Invalid)
        return site.sendPage(res, ctx, "Sign up",
                             signUpForm(site, ctx,
                                        {req.param("login").substr(0, 64),
                                         req.param("name").substr(0, 24), r.field, r.message}),
                             400);
    if (r.answer != AccountAnswer::Done) return site.sendAnswer(res, ctx, r);
    // Shows the login as the service returned it, not the raw form field. No session starts here;
    // the account still has to be confirmed through the mailed link.
    site.sendPage(res, ctx, "Check your mail",
                  render("<p class=\"notice\">We sent a confirmation link to "
                         "<strong>{a}</strong>. Open it to finish signing up.</p>",
                         {{"a", r.login}}));
}

// Replies in one of three ways: the form again with 401, sendAnswer for other refusals, or a new
// session and a redirect.
void loginPost(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    if (!site.csrfOk(req, ctx))
        return site.formExpired(res, ctx,
                                "<p>Please <a href=\"/user/default.asp\">try again</a>.</p>");
    const AccountResult r =
        site.services().accounts.logIn(req.param("login"), req.param("password"), ctx.peer);
    // Both cases can be put right by the person at the form, so it is shown again with the
    // service's message.
    if (r.answer == AccountAnswer::WrongPassword || r.answer == AccountAnswer::NotConfirmed)
        return site.sendPage(res, ctx, "Log in",
                             loginForm(site, ctx, "/user/default.asp", r.message), 401);
    if (r.answer != AccountAnswer::Done) return site.sendAnswer(res, ctx, r);
    site.startSession(res, r.session);
    // A token a page read before the login must not serve the member's forms.
    site.rotateCsrf(res, ctx);
    // `next` is a hidden field and so whatever the request says; safeNext reduces it to a path on
    // this server or to an empty string, which leads to the member page. Status 303 makes the
    // browser fetch the target with GET, so reloading it does not post the password again.
    const std::string next = safeNext(req.param("next"));
    res.status = 303;
    res.set("Location", next.empty() ? "/user/default.asp" : next);
}

// A visitor without a session skips the token check, since there is nothing to end on the server;
// the cookie is still cleared and the redirect sent.
void logoutPost(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    // Without the form's token the request may come from another site: the session stays,
    // cookie and all, and the page offers the button again.
    if (!ctx.session.empty() && !site.csrfOk(req, ctx))
        return site.sendPage(res, ctx, "Form expired",
                             render("<p>Please log out again:</p><form method=\"post\" "
                                    "action=\"/logout\">{csrf}<button>Log out</button></form>",
                                    {{"csrf", site.csrfField(ctx)}}),
                             403);
    // Ends the session on the server's side, while endSession deals with the browser's through the
    // response. Both are needed: clearing the cookie alone would leave the session itself in
    // place.
    if (!ctx.session.empty()) site.services().accounts.logOut(ctx.session);
    site.endSession(res);
    res.status = 303;
    res.set("Location", "/");
}

// A `mail` parameter in the link fills the input in advance, so a page that already knows the
// address can pass it on.
void getpassForm(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    site.sendPage(
        res, ctx, "Forgot your password?",
        render("<section class=\"card\"><p>We mail you a link to choose a new password.</p>"
               "<form method=\"post\" action=\"/getpass.asp\">{csrf}<label>E-mail<input "
               "type=\"email\" name=\"mail\" maxlength=\"64\" required value=\"{mail}\"></label>"
               "<button>Mail me a link</button></form></section>",
               {{"csrf", site.csrfField(ctx)}, {"mail", req.param("mail")}}),
        200, "Forgot your Zorvik password? Get a link to choose a new one.");
}

void getpassPost(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    if (!site.csrfOk(req, ctx))
        return site.formExpired(res, ctx, "<p>Please <a href=\"/getpass.asp\">try again</a>.</p>");
    // The peer address goes along with the request. An answer other than Done is passed to
    // sendAnswer, and the neutral text below is kept for Done.
    const AccountResult r = site.services().accounts.requestReset(req.param("mail"), ctx.peer);
    if (r.answer != AccountAnswer::Done) return site.sendAnswer(res, ctx, r);
    // The same answer whether or not the address belongs to a member.
    site.sendPage(res, ctx, "Check your mail",
                  html::raw("<p class=\"notice\">If that address belongs to a member, a link to "
                            "choose a new password is on its way.</p>"));
}

// The token from the mailed link is only carried on, through the hidden field, to resetPost. It is
// not checked here, so a stale link still shows the form and is refused when the form is sent.
void resetForm(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    site.sendPage(
        res, ctx, "Choose a new password",
        render("<section class=\"card\"><form method=\"post\" action=\"/reset\">{csrf}"
               "<input type=\"hidden\" name=\"token\" value=\"{token}\">"
               "<label>New password (6 to 16 characters)<input type=\"password\" "
               "name=\"password\" minlength=\"6\" maxlength=\"16\" required "
               "autocomplete=\"new-password\"></label><label>Again<input type=\"password\" "
               "name=\"password2\" minlength=\"6\" maxlength=\"16\" required "
               "autocomplete=\"new-password\"></label><button>Save</button></form></section>",
               {{"csrf", site.csrfField(ctx)}, {"token", req.param("token")}}));
}

void resetPost(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    // The advice is to open the mail again because the form needs the reset token in its address;
    // a plain link to /reset would show a form without one.
    if (!site.csrfOk(req, ctx))
        return site.formExpired(res, ctx, "<p>Open the link from the mail again.</p>");
    const AccountResult r = site.services().accounts.reset(
        req.param("token"), req.param("password"), req.param("password2"), ctx.peer);
    // This reply carries the message alone, without the form.
    if (r.answer == AccountAnswer::Invalid)
        return site.sendPage(res, ctx, "Choose a new password",
                             render("<p class=\"notice error\">{e}</p>", {{"e", r.message}}), 400);
    if (r.answer != AccountAnswer::Done) return site.sendAnswer(res, ctx, r);
    // A reset does not log anyone in: the page offers the login form, where the new password is
    // used for the first time.
    site.sendPage(res, ctx, "Password changed",
                  render("<p class=\"notice\">Your new password is set.</p>{l}",
                         {{"l", loginForm(site, ctx, "/user/default.asp")}}));
}

// Deletion takes three things: a logged-in member, the form's token and the password typed once
// more. If either of the first two is missing, the reply is a plain redirect to the member page
// and nothing is deleted.
void deletePost(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    if (!ctx.member || !site.csrfOk(req, ctx)) {
        res.status = 303;
        res.set("Location", "/user/default.asp");
        return;
    }
    const AccountResult r =
        site.services().accounts.deleteAccount(*ctx.member, req.param("password"));
    if (r.answer == AccountAnswer::WrongPassword)
        return site.sendPage(res, ctx, "Not deleted",
                             render("<p class=\"notice error\">{e}</p>"
                                    "<p><a href=\"/user/default.asp\">Back</a></p>",
                                    {{"e", r.message}}),
                             401);
    if (r.answer != AccountAnswer::Done) return site.sendAnswer(res, ctx, r);
    // Placed after the check for Done, so a refused deletion leaves the lists and the session as
    // they are.
    site.dropLists();
    site.endSession(res);
    // ctx was filled before the deletion and still names the member. It is emptied before
    // sendPage, which would otherwise be handed a member who no longer exists.
    ctx.member.reset();
    site.sendPage(res, ctx, "Account deleted",
                  html::raw("<p class=\"notice\">Your account and all its scores are gone.</p>"));
}

}  // namespace

// Returns `next` unchanged or an empty string; it does not repair a value. "/user/default.asp" and
// "/" pass, while "user", "//host/x", "/\host" and "/%2Fhost" give "". A '%' later in the path, as
// in "/a%20b", is accepted, because by then the second character has shown that no host name
// follows.
std::string safeNext(const std::string& next) {
    if (next.empty() || next.size() > 512 || next[0] != '/') return "";
    // A second '/' or '\' would name another host; a '%' could hide either.
    if (next.size() > 1) {
        // The cast is required: std::isalnum has undefined behaviour for a negative char, which a
        // byte above 0x7F can be.
        const unsigned char c = static_cast<unsigned char>(next[1]);
        // A list of what may follow the first slash, so anything not named is refused, including
        // '?' and '#'.
        const bool pathChar =
            std::isalnum(c) ||
            std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string::npos;
        if (!pathChar) return "";
    }
    // Refuses spaces, control characters, DEL and bytes outside ASCII. The value goes into the
    // Location header, where a line break would begin a new header. Browsers may read a backslash
    // as a slash, so it is refused anywhere in the value.
    for (unsigned char c : next)
        if (c <= 0x20 || c >= 0x7F || c == '\\') return "";
    return next;
}

// `next` is written into the form as given and checked when the form is posted, in loginPost. With
// an empty `error` the notice is left out.
Html loginForm(const Site& site, const PageContext& ctx, const std::string& next,
               const std::string& error) {
    return render(
        "<section class=\"card\"><h2>Log in</h2>{error}<form method=\"post\" "
        "action=\"/login\">{csrf}"
        "<input type=\"hidden\" name=\"next\" value=\"{next}\">"
        "<label>E-mail<input type=\"email\" name=\"login\" maxlength=\"64\" required "
        "autocomplete=\"username\">"
        "</label><label>Password<input type=\"password\" name=\"password\" maxlength=\"16\" "
        "required autocomplete=\"current-password\"></label><button>Log in</button></form>"
        "<p class=\"small\"><a href=\"/getpass.asp\">Forgot your password?</a> · "
        "<a href=\"/signup\">New here? Sign up</a></p></section>",
        {{"csrf", site.csrfField(ctx)},
         {"next", next},
         {"error",
          error.empty() ? Html{} : render("<p class=\"notice error\">{e}</p>", {{"e", error}})}});
}

void addAccountPages(Site& site) {
    // The handlers keep this pointer, so the Site must outlive its routes. Each route here runs on
    // a worker, where waiting for the database or a password hash does not hold up the threads
    // that serve the connections.
    Site* s = &site;
    site.route("GET", "/signup", Runs::OnWorker, [s](const Request& q, Response& r) {
        PageContext ctx = s->context(q, r);
        // The game's sign-up link brings the login the score server did not know.
        const SignUpShown shown{q.param("login").substr(0, 64), "", "", ""};
        s->sendPage(r, ctx, "Sign up", signUpForm(*s, ctx, shown), 200,
                    "Sign up for Zorvik's high-score lists and register your best score.");
    });
    site.route("POST", "/signup", Runs::OnWorker, site.page(signupPost));
    // This changes the account on a GET because it is opened from a link in a mail. A token the
    // service does not accept is reported through sendAnswer. Success confirms the account without
    // starting a session, hence the login form.
    site.route("GET", "/confirm", Runs::OnWorker, [s](const Request& q, Response& r) {
        PageContext ctx = s->context(q, r);
        const AccountResult a = s->services().accounts.confirm(q.param("token"));
        if (a.answer != AccountAnswer::Done) return s->sendAnswer(r, ctx, a);
        s->sendPage(r, ctx, "Welcome!",
                    render("<p class=\"notice\">Your account is confirmed. Register your scores "
                           "from the game, or log in here.</p>{login}",
                           {{"login", loginForm(*s, ctx, "/user/default.asp")}}));
    });
    site.route("POST", "/login", Runs::OnWorker, site.page(loginPost));
    site.route("POST", "/logout", Runs::OnWorker, site.page(logoutPost));
    site.route("GET", "/getpass.asp", Runs::OnWorker, site.page(getpassForm));
    site.route("POST", "/getpass.asp", Runs::OnWorker, site.page(getpassPost));
    site.route("GET", "/reset", Runs::OnWorker, site.page(resetForm));
    site.route("POST", "/reset", Runs::OnWorker, site.page(resetPost));
    site.route("POST", "/account/delete", Runs::OnWorker, site.page(deletePost));
    // The three forms whose password goes to signUp, logIn or reset, the same ones the
    // hashesPerMinute setting speaks of. /getpass.asp takes no password and is not among them.
    for (const char* form : {"/signup", "/login", "/reset"}) site.hashingForm(form);
}

}  // namespace zorvik::server
