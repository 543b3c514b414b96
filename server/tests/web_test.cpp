// The site's frame over real HTTP: where logins may lead, logging out, the form token's
// rotation, unknown paths, robots.txt, descriptions, the downloads, the browser build.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "server_process.h"

namespace zorvik::server::test {
namespace {

namespace fs = std::filesystem;

bool contains(const httplib::Result& r, const std::string& text) {
    return r && r->body.find(text) != std::string::npos;
}

// Makes no login itself: it fetches the page first, so that the browser holds a form token before
// the caller posts to /login.
std::string loggedInBrowserLogin(Browser& b) {
    b.get("/user/default.asp");
    return b.csrf;
}

// Checks the `next` field of the login form: a path on this site is followed after the login, and
// everything else in the table falls back to the member's page.
TEST(Web, LoginLeadsOnlyToOwnPages) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    struct Case {
        std::string next, location;
    };
    // The first three targets are kept as they are. Browsers read "//host" as another host, take a
    // backslash for a slash and drop tabs inside an address, so several of the others look like
    // local paths but would leave the site; the encoded forms turn into the same thing once
    // decoded.
    const Case cases[] = {
        {"/user/default.asp?showable=1", "/user/default.asp?showable=1"},
        {"/", "/"},
        {"/about", "/about"},
        {"//evil.example", "/user/default.asp"},
        {"/\\evil.example", "/user/default.asp"},
        {"/%5cevil.example", "/user/default.asp"},
        {"/%2F/evil.example", "/user/default.asp"},
        {"https://evil.example/", "/user/default.asp"},
        {"/\t/evil.example", "/user/default.asp"},
        {"evil.example", "/user/default.asp"},
        {"", "/user/default.asp"},
    };
    for (const auto& c : cases) {
        // A new browser for each case, so that no login starts with the session of the one before.
        Browser b(s);
        loggedInBrowserLogin(b);
        auto r = b.post("/login",
                        {{"login", "ann@example.org"}, {"password", "secret1"}, {"next", c.next}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 303) << c.next;
        EXPECT_EQ(r->get_header_value("Location"), c.location) << c.next;
    }
}

TEST(Web, LogoutNeedsTheFormTokenAndThenEndsTheSession) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    Browser b(s);
    b.get("/user/default.asp");
    const std::string beforeLogin = b.csrf;
    ASSERT_EQ(b.post("/login", {{"login", "ann@example.org"}, {"password", "secret1"}})->status,
              303);
    // The form token changed with the login: one read before it serves nothing after.
    ASSERT_TRUE(b.cookies.count("zc"));
    EXPECT_NE(b.cookies["zc"], beforeLogin);
    // Puts the old token back in place of the new one, so that the next post sends a token that
    // was good a moment ago.
    b.csrf = beforeLogin;
    auto stale = b.post("/logout", {});
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 403);
    EXPECT_EQ(stale->get_header_value("Set-Cookie").find("zs="), std::string::npos)
        << "the session cookie stays";
    // "Your best" stands for the signed-in page here. The request also matters for the next step:
    // it brings the current form token back into the browser, in place of the stale one set above.
    EXPECT_TRUE(contains(b.get("/user/default.asp"), "Your best"));

    // With the page's token the session ends on the server, not just in the browser.
    const std::string session = b.cookies["zs"];
    // The same request as the refused one; only the token differs, so the 303 here and the 403
    // before are down to the token alone.
    auto out = b.post("/logout", {});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    EXPECT_FALSE(b.cookies.count("zs"));
    // The logout made the browser drop its cookie, so the saved value is put back by hand: a
    // server that still knew the session would show the member's page again.
    b.cookies["zs"] = session;
    EXPECT_FALSE(contains(b.get("/user/default.asp"), "Your best"));
}

TEST(Web, UnknownPathsRobotsAndDescriptions) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    Browser stranger(s), member(s);
    member.get("/user/default.asp");
    member.post("/login", {{"login", "ann@example.org"}, {"password", "secret1"}});
    // Both kinds of visitor ask for the same paths, since the error page is drawn with the
    // visitor's session too. "/%2e%2e/etc/passwd" decodes to "/../etc/passwd" and must end as an
    // ordinary unknown path.
    for (Browser* b : {&stranger, &member}) {
        for (const char* path : {"/nope", "/user/nope.asp", "/%2e%2e/etc/passwd"}) {
            auto r = b->get(path);
            ASSERT_TRUE(r) << path;
            EXPECT_EQ(r->status, 404) << path;
            EXPECT_TRUE(contains(r, "class=\"brand\"")) << path << ": the styled page";
            EXPECT_TRUE(contains(r, "There is no such page")) << path;
        }
    }
    EXPECT_TRUE(contains(member.get("/nope"), "Ann")) << "the member stays signed in there";

    auto robots = s.client().Get("/robots.txt");
    ASSERT_TRUE(robots);
    EXPECT_EQ(robots->status, 200);
    EXPECT_EQ(robots->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_TRUE(robots->body.starts_with("User-agent: *\n"));
    EXPECT_NE(robots->body.find("Disallow: /user/"), std::string::npos);

    // The list mixes ordinary pages with an unknown path and a reset link with a made-up token, so
    // the loop checks no status, only what every answer must carry.
    for (const char* path :
         {"/", "/user/default.asp", "/signup", "/getpass.asp", "/about", "/sponsor", "/download",
          "/version.asp", "/dll/", "/nope", "/sendgamefromgame.asp", "/reset?token=x"}) {
        auto r = stranger.get(path);
        ASSERT_TRUE(r) << path;
        // The description needs at least 40 characters, none of them a double quote: one of 39
        // fails. The pattern also fixes the order of the attributes, name before content.
        EXPECT_TRUE(std::regex_search(r->body, std::regex("<meta name=\"description\" "
                                                          "content=\"[^\"]{40,}\">")))
            << path;
        // The security headers hold on every route, 404 included.
        EXPECT_EQ(r->get_header_value("X-Frame-Options"), "DENY") << path;
        EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'none'"),
                  std::string::npos)
            << path;
    }
}

// Each refused sign-up must return the form with the login and name filled in, the passwords left
// out and an error tied to the field at fault.
TEST(Web, SignUpErrorsKeepTheForm) {
    ServerProcess s;
    Browser b(s);
    auto empty = b.get("/signup");
    EXPECT_TRUE(contains(empty, "Password (6 to 16 characters)"));
    struct Case {
        const char *login, *name, *password, *password2, *field;
    };
    // Each case breaks one rule and leaves the rest valid: a login that is no address, an address
    // used as the name, a password of 5 characters where 6 are needed, and two passwords that
    // differ. The last is reported at "password" too, as `field` is the start of the error
    // element's id.
    const Case cases[] = {
        {"not-an-address", "Ann", "secret1", "secret1", "login"},
        {"ann@example.org", "ann@example.org", "secret1", "secret1", "name"},
        {"ann@example.org", "Ann", "short", "short", "password"},
        {"ann@example.org", "Ann", "secret1", "secret2", "password"},
    };
    for (const auto& c : cases) {
        auto r = b.post("/signup", {{"login", c.login},
                                    {"name", c.name},
                                    {"password", c.password},
                                    {"password2", c.password2}});
        ASSERT_TRUE(r) << c.field;
        EXPECT_EQ(r->status, 400) << c.field;
        // Matches the input's markup letter for letter, so a change to its attributes or their
        // order in the page has to be made here as well.
        EXPECT_TRUE(contains(r,
                             "name=\"login\" maxlength=\"64\" required "
                             "autocomplete=\"username\" value=\"" +
                                 std::string(c.login) + "\""))
            << c.field;
        EXPECT_TRUE(contains(r, "value=\"" + std::string(c.name) + "\"")) << c.field;
        // Searches the whole page, not just the inputs. With the password "short", even an error
        // message that used that word would fail the test.
        EXPECT_FALSE(contains(r, c.password)) << c.field << ": never the password";
        EXPECT_FALSE(contains(r, c.password2)) << c.field;
        EXPECT_TRUE(contains(r, "id=\"" + std::string(c.field) + "-error\"")) << c.field;
        EXPECT_TRUE(contains(r, "action=\"/signup\"")) << c.field << ": the form again";
    }
    // What was typed comes back escaped.
    auto marked = b.post("/signup", {{"login", "\"><script>x</script>"},
                                     {"name", "Ann"},
                                     {"password", "secret1"},
                                     {"password2", "secret1"}});
    // The absence alone would also hold for a page that dropped the input; the next check shows
    // that it is there, in escaped form.
    EXPECT_FALSE(contains(marked, "<script>x"));
    EXPECT_TRUE(contains(marked, "&quot;&gt;&lt;script&gt;"));
}

// Creates the missing parent folders first, and writes in binary mode so that the sizes and bytes
// compared later are exactly those given.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Serves a small made-up build from a temporary folder and checks types, caching, the script
// policy and that nothing outside the build or hidden in it can be fetched.
TEST(Web, BrowserBuildAtPlay) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    const fs::path dir = fs::temp_directory_path() / ("zorvik-web-" + std::to_string(getpid()));
    const fs::path web = dir / "web";
    write(web / "index.html", "<!DOCTYPE html><script src=\"zorvik.1a2b3c4d5e.js\"></script>");
    write(web / "zorvik.1a2b3c4d5e.js", "start();");
    // The length is given because the data begins with a zero byte: built from the bare literal,
    // the string would be empty.
    write(web / "zorvik.1a2b3c4d5e.wasm", std::string("\0asm\1\0\0\0", 8));
    write(web / "assets/bar.png", "PNG");
    write(web / "assets/tip.ogg", "OGG");
    write(web / ".secret", "no");
    write(dir / "outside.txt", "no");
    ServerProcess s({"--web-dir", web.string()});
    struct Case {
        const char* path;
        int status;
        const char* type;
        const char* cache;
    };
    // Files with a hash in their name may be cached for a year, as new content comes under a new
    // name; the page and the assets keep their names and have to be checked again. A null type
    // marks a path that must be refused. Among those, %2e decodes to a dot, %2f to a slash and %5c
    // to a backslash.
    const Case cases[] = {
        {"/play/", 200, "text/html; charset=utf-8", "no-cache"},
        {"/play/index.html", 200, "text/html; charset=utf-8", "no-cache"},
        {"/play/zorvik.1a2b3c4d5e.js", 200, "text/javascript; charset=utf-8",
         "public, max-age=31536000, immutable"},
        {"/play/zorvik.1a2b3c4d5e.wasm", 200, "application/wasm",
         "public, max-age=31536000, immutable"},
        {"/play/assets/bar.png", 200, "image/png", "no-cache"},
        {"/play/assets/tip.ogg", 200, "audio/ogg", "no-cache"},
        {"/play/../outside.txt", 404, nullptr, nullptr},
        {"/play/%2e%2e/outside.txt", 404, nullptr, nullptr},
        {"/play/assets/..%2f..%2foutside.txt", 404, nullptr, nullptr},
        {"/play/..%5coutside.txt", 404, nullptr, nullptr},
        {"/play/.secret", 404, nullptr, nullptr},
        {"/play/assets", 404, nullptr, nullptr},
        {"/play//etc/passwd", 404, nullptr, nullptr},
        {"/play/missing.js", 404, nullptr, nullptr},
    };
    auto c = s.client();
    for (const auto& k : cases) {
        auto r = c.Get(k.path);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        if (r->status != 200) {
            // "no" is the whole content of both forbidden files written above, so this catches a
            // file sent along with an error status.
            EXPECT_NE(r->body, "no") << k.path;
        }
        if (!k.type) continue;
        EXPECT_EQ(r->get_header_value("Content-Type"), k.type) << k.path;
        EXPECT_EQ(r->get_header_value("Cache-Control"), k.cache) << k.path;
        const std::string csp = r->get_header_value("Content-Security-Policy");
        // 'wasm-unsafe-eval' lets the browser compile WebAssembly without also allowing eval for
        // scripts.
        EXPECT_NE(csp.find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos) << k.path;
        EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos) << k.path;
    }
    // All 8 bytes must arrive: a body cut at its first zero byte would have size 0.
    EXPECT_EQ(c.Get("/play/zorvik.1a2b3c4d5e.wasm")->body.size(), 8u);
    // The slash matters because index.html names its script by a relative address: from "/play" it
    // would be looked up at the site's root, from "/play/" inside the build.
    EXPECT_EQ(c.Get("/play")->get_header_value("Location"), "/play/");
    EXPECT_TRUE(contains(c.Get("/"), "Play in the browser"));
    EXPECT_TRUE(contains(c.Get("/user/default.asp"), "Play in the browser"));

    // No build installed: no link.
    ServerProcess none({"--web-dir", (dir / "empty").string()});
    // The folder "empty" is never created, so this covers a configured folder that does not exist.
    EXPECT_FALSE(contains(none.client().Get("/"), "Play in the browser"));
    EXPECT_EQ(none.client().Get("/play/")->status, 404);
    fs::remove_all(dir);
}

TEST(Web, DownloadOffersWhatTheFolderHolds) {
    const fs::path dir = fs::temp_directory_path() / ("zorvik-dl-" + std::to_string(getpid()));
    write(dir / "downloads/zorvik_1.0.0_amd64.deb", std::string(3000, 'd'));
    write(dir / "downloads/zorvik-1.0.0-win32.zip", std::string(2000, 'z'));
    // It has an extension that is offered, so only the leading dot keeps it off the page;
    // notes.txt is the reverse, a plain name with the wrong extension.
    write(dir / "downloads/.hidden.deb", "no");
    write(dir / "downloads/notes.txt", "not offered");
    // A valid package name one level above the served folder: only the check of the path can
    // refuse it.
    write(dir / "secret.deb", "no");
    ServerProcess s({"--downloads-dir", (dir / "downloads").string()});
    auto c = s.client();
    auto page = c.Get("/download");
    ASSERT_TRUE(page);
    EXPECT_TRUE(contains(page, "href=\"/downloads/zorvik_1.0.0_amd64.deb\""));
    EXPECT_TRUE(contains(page, "href=\"/downloads/zorvik-1.0.0-win32.zip\""));
    // Looks for the bare word, so the page may not contain "hidden" anywhere, not even as an HTML
    // attribute.
    EXPECT_FALSE(contains(page, "hidden"));
    EXPECT_FALSE(contains(page, "notes.txt"));
    auto deb = c.Get("/downloads/zorvik_1.0.0_amd64.deb");
    ASSERT_TRUE(deb);
    EXPECT_EQ(deb->status, 200);
    EXPECT_EQ(deb->body.size(), 3000u);
    EXPECT_EQ(deb->get_header_value("Content-Type"), "application/vnd.debian.binary-package");
    EXPECT_EQ(c.Get("/downloads/zorvik-1.0.0-win32.zip")->get_header_value("Content-Type"),
              "application/zip");
    // The last path is the folder itself, which gives no listing.
    for (const char* bad : {"/downloads/../secret.deb", "/downloads/%2e%2e/secret.deb",
                            "/downloads/.hidden.deb", "/downloads/"})
        EXPECT_EQ(c.Get(bad)->status, 404) << bad;

    ServerProcess empty(
        {"--downloads-dir", (dir / "none").string(), "--web-dir", (dir / "none").string()});
    // Neither folder exists, and the page still answers, with a message in place of the links.
    EXPECT_TRUE(contains(empty.client().Get("/download"), "No downloads are on this server yet"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zorvik::server::test
