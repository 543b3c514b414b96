// The web pages over real HTTP: members, tickets, the game's page table, forms.
#include <gtest/gtest.h>

#include <regex>

#include "report/protocol.h"
#include "report/reply.h"
#include "server_process.h"

namespace zorvik::server::test {
namespace {

// Posts one report and takes the ticket out of the reply. If no response came, the expectation
// records the failure and the empty string returned keeps the missing body from being read.
std::string ticketFor(const ServerProcess& s, const std::string& login, const std::string& pw,
                      int score) {
    auto r = postReport(s, gameReport(login, pw, score));
    EXPECT_TRUE(r);
    return r ? report::parseReply(r->body).ticket : "";
}

// The values go into the query as they are, without URL encoding, so pass only text that is valid
// there. Another cid makes an address for a computer other than the default one.
std::string memberUrl(const std::string& login, const std::string& ticket,
                      const std::string& cid = kComputerId) {
    return "/user/default.asp?computerid=" + cid + "&gameid=36&loginname=" + login +
           "&ticket=" + ticket + "&showable=1";
}

// A failed request counts as not containing the text, so a negative result alone does not show
// that a page came.
bool contains(const httplib::Result& r, const std::string& text) {
    return r && r->body.find(text) != std::string::npos;
}

// Follows one account from sign-up to deletion in a single server and browser. Each stage builds
// on the state before it: the confirmation allows the login, the reset replaces the password, and
// the deletion needs the new one. Steps can't be reordered freely.
TEST(Pages, SignUpConfirmLoginResetDelete) {
    ServerProcess s;
    Browser b(s);
    // The game's sign-up link brings the login the score server did not know; whatever it
    // holds stays a value of the field.
    EXPECT_TRUE(contains(b.get("/signup?login=ann%40x.example"), "value=\"ann@x.example\""));
    // The query decodes to a quote, a closing bracket and a script tag. Unescaped, the quote would
    // end the value attribute and the tag would become part of the page.
    EXPECT_TRUE(
        contains(b.get("/signup?login=%22%3E%3Cscript%3E"), "value=\"&quot;&gt;&lt;script&gt;\""));
    ASSERT_TRUE(b.get("/signup"));
    ASSERT_FALSE(b.csrf.empty());
    // Without the form's token nothing happens.
    auto forged = b.post("/signup",
                         {{"login", "eve@example.org"},
                          {"name", "Eve"},
                          {"password", "secret1"},
                          {"password2", "secret1"}},
                         false);
    ASSERT_TRUE(forged);
    // The refused post must leave no member either, since the count at the end of the test expects
    // an empty table.
    EXPECT_EQ(forged->status, 403);

    // These two posts carry the token, so they get past the 403 and reach the checks of the
    // fields: first the form of the address, then the two passwords being equal.
    auto bad = b.post("/signup", {{"login", "not-an-address"},
                                  {"name", "Ann"},
                                  {"password", "secret1"},
                                  {"password2", "secret1"}});
    EXPECT_EQ(bad->status, 400);
    auto differ = b.post("/signup", {{"login", "ann@example.org"},
                                     {"name", "Ann"},
                                     {"password", "secret1"},
                                     {"password2", "secret2"}});
    EXPECT_EQ(differ->status, 400);

    // The login is typed in mixed case here and in lower case from now on, so the later steps also
    // show that case makes no difference. The name holds markup characters for the escaping check
    // on the member page.
    auto r = b.post("/signup", {{"login", "Ann@Example.org"},
                                {"name", "<Ann & co>"},
                                {"password", "secret1"},
                                {"password2", "secret1"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Not confirmed yet: reports say so, logins too.
    EXPECT_EQ(
        report::parseReply(postReport(s, gameReport("ann@example.org", "secret1", 5))->body).status,
        report::status::kNotConfirmed);

    // Started on port 0: the links name the port bound, and the start says so.
    const std::string confirm = newestMailLink(s);
    // The link is used as a path, without scheme and host, so it can go straight to the browser's
    // get.
    ASSERT_TRUE(confirm.starts_with("/confirm?token=")) << confirm;
    EXPECT_NE(s.log().find("\"base\":\"http://127.0.0.1:" + std::to_string(s.port()) + "\""),
              std::string::npos)
        << s.log();
    EXPECT_EQ(b.get(confirm)->status, 200);
    EXPECT_EQ(b.get(confirm)->status, 400) << "the link works once";

    auto login =
        b.post("/login",
               {{"login", "ann@example.org"}, {"password", "secret1"}, {"next", "//evil.example"}});
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 303);
    // A target starting with two slashes looks like a local path, but a browser reads it as
    // another host. The login therefore has to fall back to the member page.
    EXPECT_EQ(login->get_header_value("Location"), "/user/default.asp") << "no open redirect";
    auto page = b.get("/user/default.asp");
    // Both forms are checked: the escaped name must be there, and the raw one must not appear
    // anywhere in the page.
    EXPECT_TRUE(contains(page, "Your best, &lt;Ann &amp; co&gt;"));
    EXPECT_FALSE(contains(page, "<Ann & co>"));

    // Reset: the GET never mails, the POST does; the same answer for strangers.
    std::string before;
    // The outbox is listed before and after the GET, so that a mail queued by merely opening the
    // address would show as a difference between the two texts.
    s.admin({"outbox", "list"}, &before);
    b.get("/getpass.asp?mail=ann@example.org");
    std::string after;
    s.admin({"outbox", "list"}, &after);
    EXPECT_EQ(before, after);
    auto stranger = b.post("/getpass.asp", {{"mail", "nobody@example.org"}});
    auto member = b.post("/getpass.asp", {{"mail", "ann@example.org"}});
    ASSERT_TRUE(stranger && member);
    // A different text for an unknown address would tell anybody who asks which addresses have an
    // account.
    EXPECT_EQ(stranger->body, member->body);
    const std::string reset = newestMailLink(s, "/reset");
    ASSERT_TRUE(reset.starts_with("/reset?token=")) << reset;
    std::string mail;
    s.admin({"outbox", "show", "3"}, &mail);
    EXPECT_EQ(mail.find("secret1"), std::string::npos) << "never a password in a mail";
    // The link was just seen to start with /reset?token=, so the first equals sign is the one
    // before the token.
    const std::string token = reset.substr(reset.find('=') + 1);
    // Opening the link must not use up the token, because the form is posted only afterwards. The
    // first post uses it, and the second one with the same token gets 400.
    b.get(reset);
    EXPECT_EQ(
        b.post("/reset", {{"token", token}, {"password", "newpass1"}, {"password2", "newpass1"}})
            ->status,
        200);
    EXPECT_EQ(
        b.post("/reset", {{"token", token}, {"password", "again12"}, {"password2", "again12"}})
            ->status,
        400);
    // Old sessions ended with the reset.
    EXPECT_FALSE(contains(b.get("/user/default.asp"), "Your best"));
    // The old password must fail as well as the old session. The login with the new one that
    // follows opens the session the deletion works in.
    EXPECT_EQ(b.post("/login", {{"login", "ann@example.org"}, {"password", "secret1"}})->status,
              401);
    EXPECT_EQ(b.post("/login", {{"login", "ann@example.org"}, {"password", "newpass1"}})->status,
              303);

    // Delete the account with its reports.
    EXPECT_EQ(report::parseReply(postReport(s, gameReport("ann@example.org", "newpass1", 70))->body)
                  .status,
              0);
    b.get("/user/default.asp");
    // A wrong password is refused without ending the session or touching the account; the next
    // post, with the right one, still succeeds.
    EXPECT_EQ(b.post("/account/delete", {{"password", "wrong12"}})->status, 401);
    EXPECT_EQ(b.post("/account/delete", {{"password", "newpass1"}})->status, 200);
    // The report of 70 points was accepted just before, so the tables had rows for this member.
    // Deleting the member row alone would leave the other two counts above 0.
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM members")[0][0], "0");
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM reports")[0][0], "0");
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM best_scores")[0][0], "0");
}

// Redeems tickets in good and bad ways and expects the same kind of redirect each time; only the
// session cookie and the page behind it tell the outcomes apart.
TEST(Pages, TicketRedemption) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    addMember(s, "bob@example.org", "Bob", "secret2");
    struct Case {
        const char* what;
        // A function rather than a string, so that the ticket is requested when the case runs. A
        // list of ready addresses would fetch all tickets up front, and the expiry update would
        // hit them too early.
        std::function<std::string()> url;
        bool session;
    };
    // Filled by the first case and read by the second, which is why their order matters. The log
    // check at the end reads it as well.
    std::string used;
    const Case cases[] = {
        {"valid",
         [&] {
             // The comma operator stores the ticket first and then returns the address built from
             // it.
             return used = ticketFor(s, "ann@example.org", "secret1", 10),
                    memberUrl("ann@example.org", used);
         },
         true},
        {"used twice", [&] { return memberUrl("ann@example.org", used); }, false},
        {"other login",
         [&] {
             // The ticket is fresh and genuine, but it was issued to ann and is presented with
             // bob's login.
             return memberUrl("bob@example.org", ticketFor(s, "ann@example.org", "secret1", 11));
         },
         false},
        {"other computer",
         [&] {
             // Login and ticket belong together here; only the computer id differs from the
             // default that the valid case uses.
             return memberUrl("ann@example.org", ticketFor(s, "ann@example.org", "secret1", 12),
                              "FFFFFFFF-0001-00FF-ABCD-0123456789EF");
         },
         false},
        {"expired",
         [&] {
             const std::string t = ticketFor(s, "ann@example.org", "secret1", 13);
             // Moves the stored expiry back instead of waiting. The shift has to exceed the
             // lifetime of a ticket, so a longer lifetime needs a larger number. The update hits
             // all ticket rows, which does no harm because the cases before are done and the one
             // after uses no stored ticket.
             sql(s.database(),
                 "UPDATE tokens SET expires_at = expires_at - 601 WHERE kind = 'ticket'");
             return memberUrl("ann@example.org", t);
         },
         false},
        {"made up",
         [&] {
             return memberUrl("ann@example.org", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
         },
         false},
    };
    for (const auto& c : cases) {
        // A new browser for each case starts without cookies; a session left from the valid case
        // would make the later ones look successful.
        Browser b(s);
        auto r = b.get(c.url());
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 303) << c.what;
        const std::string loc = r->get_header_value("Location");
        // The redirect drops the ticket in the failing cases too, so that it does not stay in the
        // address the browser ends up with.
        EXPECT_EQ(loc.find("ticket"), std::string::npos) << c.what;
        EXPECT_TRUE(loc.starts_with("/user/default.asp?computerid=")) << loc;
        EXPECT_EQ(b.cookies.count("zs") == 1, c.session) << c.what;
        // Follows the redirect by hand: the page greets the member only if the redemption opened a
        // session.
        EXPECT_EQ(contains(b.get(loc), "Your best, Ann"), c.session) << c.what;
    }
    // A password in the game's old query is dropped from the address and never logged.
    Browser b(s);
    auto r = b.get(
        "/user/"
        "default.asp?computerid=X&gameid=36&loginname=ann@example.org&loginpassword=hunter2&"
        "showable=1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 303);
    EXPECT_EQ(r->get_header_value("Location").find("hunter2"), std::string::npos);
    const std::string log = s.log();
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find(used), std::string::npos);
    EXPECT_EQ(log.find("secret1"), std::string::npos);
    // Shows that the log does record these requests, so the absent secrets above are not just the
    // result of an empty log.
    EXPECT_NE(log.find("\"path\":\"/user/default.asp\""), std::string::npos);
}

TEST(Pages, GameLinksAndHeaders) {
    ServerProcess s({"--tolvo-url", "https://maker.example/", "--current-version", "3"});
    // This client does not follow redirects by default, so the loop sees the 302 and its Location
    // itself.
    auto c = s.client();
    struct Case {
        std::string path;
        int status;
        std::string location;
    };
    // An empty location stands for a missing header, which reads as an empty string. The login is
    // passed on to the sign-up page only: with button=tolvo the same parameter disappears from the
    // target. An unknown button or another gameid gives 404 rather than a default target.
    const Case cases[] = {
        {"/redirect.asp?gameid=36&button=tolvo", 302, "https://maker.example/"},
        {"/redirect.asp?gameid=36&button=client", 302, "/sponsor"},
        {"/redirect.asp?gameid=36&button=new_user", 302, "/signup"},
        {"/redirect.asp?gameid=36&button=new_user&login=ann%40x.example", 302,
         "/signup?login=ann@x.example"},
        {"/redirect.asp?gameid=36&button=tolvo&login=ann%40x.example", 302,
         "https://maker.example/"},
        {"/redirect.asp?gameid=36&button=other", 404, ""},
        {"/redirect.asp?gameid=35&button=tolvo", 404, ""},
        {"/dll/", 200, ""},
        {"/version.asp?gameid=3", 200, ""},
        {"/getpass.asp?mail=ann@example.org", 200, ""},
        {"/no/such/page", 404, ""},
    };
    for (const auto& k : cases) {
        auto r = c.Get(k.path);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        EXPECT_EQ(r->get_header_value("Location"), k.location) << k.path;
        // Checked inside the loop, so the headers are required on redirects and 404 answers as
        // well as on normal pages.
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << k.path;
        EXPECT_NE(r->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
                  std::string::npos);
        EXPECT_FALSE(r->get_header_value("Referrer-Policy").empty());
    }
    EXPECT_TRUE(contains(c.Get("/version.asp?gameid=3"), "Version 3"));
    EXPECT_TRUE(contains(c.Get("/version.asp?gameid=2"), "latest"));
    auto reply = report::parseReply(postReport(s, gameReport("a@b.cd", "x", 1))->body);
    // The number given with --current-version comes back in the reply even though this login has
    // no account.
    EXPECT_EQ(reply.versionGameId, 3);
    auto metrics = c.Get("/metrics");
    ASSERT_TRUE(metrics);
    // The table above holds five redirect cases that answer 302; the two that answer 404 are
    // counted under their own status. A redirect case added to the table changes this number.
    EXPECT_NE(
        metrics->body.find("zorvik_http_requests_total{route=\"/redirect.asp\",status=\"302\"} 5"),
        std::string::npos)
        << metrics->body;
    // This one comes from the single report posted above for a login without an account.
    EXPECT_NE(metrics->body.find("zorvik_reports_total{outcome=\"unknown_login\"} 1"),
              std::string::npos);
    EXPECT_NE(metrics->body.find("zorvik_hash_queue_depth"), std::string::npos);
    // Unknown paths share one route label. With the path itself as label, each made-up address
    // would add another line to the metrics.
    EXPECT_NE(metrics->body.find("zorvik_http_requests_total{route=\"other\",status=\"404\"}"),
              std::string::npos);
}

// Walks the form up to its limit of two: the page view and the refused post use up nothing, two
// posts succeed, and the third gets 429.
TEST(Pages, SendGame) {
    ServerProcess s({"--send-game-limit", "2"});
    Browser b(s);
    auto page = b.get(std::string("/sendgamefromgame.asp?computerid=") + kComputerId +
                      "&gameid=36&from=ann@example.org&to=%3Cb%3Ebob@example.org");
    ASSERT_TRUE(page);
    EXPECT_TRUE(contains(page, "value=\"ann@example.org\""));
    // The unusable address is still shown in the form, but escaped, so the tag in it stays text.
    EXPECT_TRUE(contains(page, "&lt;b&gt;bob@example.org"));
    std::string out;
    s.admin({"outbox", "list"}, &out);
    EXPECT_TRUE(out.empty()) << "the page alone sends nothing";
    auto bad = b.post(
        "/sendgamefromgame.asp",
        {{"computerid", kComputerId}, {"from", "ann@example.org"}, {"to", "<b>bob@example.org"}});
    // The same address that the page displayed is refused once it is posted.
    EXPECT_EQ(bad->status, 400);
    auto ok = b.post(
        "/sendgamefromgame.asp",
        {{"computerid", kComputerId}, {"from", "ann@example.org"}, {"to", "bob@example.org"}});
    EXPECT_EQ(ok->status, 200);
    // Message 1 is the first one queued, so neither the page nor the refused post put anything
    // into the outbox before it.
    s.admin({"outbox", "show", "1"}, &out);
    EXPECT_NE(out.find("To: bob@example.org"), std::string::npos);
    EXPECT_NE(out.find("ann@example.org"), std::string::npos);
    EXPECT_NE(out.find("/download"), std::string::npos);
    EXPECT_EQ(b.post("/sendgamefromgame.asp", {{"computerid", kComputerId},
                                               {"from", "ann@example.org"},
                                               {"to", "cid@example.org"}})
                  ->status,
              200);
    // The limit per computer (and sender) is reached.
    EXPECT_EQ(b.post("/sendgamefromgame.asp", {{"computerid", kComputerId},
                                               {"from", "ann@example.org"},
                                               {"to", "dan@example.org"}})
                  ->status,
              429);
}

// Builds both lists from posted reports and from rows written straight into the database, since a
// past week and an exact order of ties can't be had by posting.
TEST(Pages, ListOrderTiesAndWeek) {
    ServerProcess s;
    for (const char* n : {"a", "b", "c", "d"})
        addMember(s, std::string(n) + "@example.org", std::string("P") + n, "secret1");
    ASSERT_EQ(
        report::parseReply(postReport(s, gameReport("a@example.org", "secret1", 500))->body).status,
        0);
    ASSERT_EQ(
        report::parseReply(postReport(s, gameReport("b@example.org", "secret1", 700))->body).status,
        0);
    ASSERT_EQ(
        report::parseReply(postReport(s, gameReport("c@example.org", "secret1", 500))->body).status,
        0);
    // d's best is from last week: on the all-time list only.
    sql(s.database(),
        "INSERT INTO best_scores (member_id, period, score, reached_at, report_id) "
        "SELECT id, 'all', 900, 1000, 0 FROM members WHERE login = 'd@example.org'");
    // The same score under a long past week: it must not show up in the list of the current week.
    sql(s.database(),
        "INSERT INTO best_scores (member_id, period, score, reached_at, report_id) "
        "SELECT id, '2001-W01', 900, 1000, 0 FROM members WHERE login = 'd@example.org'");
    // a reached 500 before c, so a ranks first among the equal scores; both share rank 3.
    sql(s.database(),
        "UPDATE best_scores SET reached_at = reached_at - 10 WHERE member_id = "
        "(SELECT id FROM members WHERE login = 'a@example.org')");
    auto c = s.client();
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    const std::string body = page->body;
    // Cuts the page at its two headings, which relies on the week's list coming before the
    // all-time one.
    const std::string week =
        body.substr(body.find("This week"), body.find("All time") - body.find("This week"));
    const std::string all = body.substr(body.find("All time"));
    // Reduces a list to rank and name in page order, so one string compares both. A row with rank
    // 2 and name Pa becomes "2Pa ".
    auto order = [](const std::string& part) {
        std::string names;
        std::regex re("<td class=\"rank\">(\\d+)</td><td>(P[a-d])</td>");
        for (std::sregex_iterator it(part.begin(), part.end(), re), end; it != end; ++it)
            names += (*it)[1].str() + (*it)[2].str() + " ";
        return names;
    };
    // This week has 700, 500 and 500, which gives ranks 1, 2 and 2. The 900 of d goes on top of
    // the all-time list and moves the others down to 2, 3 and 3.
    EXPECT_EQ(order(week), "1Pb 2Pa 2Pc ");
    EXPECT_EQ(order(all), "1Pd 2Pb 3Pa 3Pc ");

    Browser b(s);
    b.get("/user/default.asp");
    b.post("/login", {{"login", "c@example.org"}, {"password", "secret1"}});
    auto mine = b.get("/user/default.asp");
    // The member page has to agree with the lists: c comes after a in both, yet shows the rank
    // they share.
    EXPECT_TRUE(contains(mine, "All time: <strong>500</strong>, rank 3"));
    EXPECT_TRUE(contains(mine, "This week: <strong>500</strong>, rank 2"));
}

// Each of the member's own reports with its verdict in the player's words, newest first, the
// newest twenty only; the stored verdicts are set directly, as each verifier outcome leaves
// them.
TEST(Pages, MemberReportsWithTheirVerdicts) {
    // Bob is there only to own a report that must not appear on ann's page.
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    addMember(s, "bob@example.org", "Bob", "secret1");
    struct Case {
        const char* stored;
        bool flagged;
        const char* kind;  // the verdict cell's class
        const char* shown;
    };
    // The stored text is turned into the player's words, and most internal detail is dropped.
    // Where a game ends differently, only the re-played result stays: 1530 is shown, the reported
    // 2000 is not. A refusal without wording of its own is shown as stored, but escaped. The flag
    // outweighs the verdict, so a verified report can still read as refused.
    const Case cases[] = {
        {"pending", false, "pending", "waiting for verification"},
        {"verified", false, "verified", "verified"},
        {"not verified", false, "unverified", "not verified: no recording came"},
        {"mismatch: the re-played game ends at 1530, the report says 2000", false, "mismatch",
         "not verified: the re-played game ends at 1530"},
        {"mismatch: the re-played game ends with score 12, the recording says 40", false,
         "mismatch", "not verified: the re-played game ends at 12"},
        {"mismatch: the re-played run's play time is 30680 ms, the report says 30000", false,
         "mismatch",
         "not verified: the re-played game&#39;s play time is not the one the game "
         "reported"},
        {"mismatch: the recording ends a round at tick 9, the re-played game does not", false,
         "mismatch", "not verified: the re-played game does not play out as the recording says"},
        {"refused: input no person makes: 50 key changes within one second at tick 200 (at most "
         "20)",
         false, "refused", "refused: the keys change faster than a person can press them"},
        {"refused: the file is damaged (its checksum does not match)", false, "refused",
         "refused: the recording is damaged"},
        {"refused: the file is truncated", false, "refused",
         "refused: the recording is incomplete"},
        {"refused: the game was recorded under rules version 1, this game plays 2", false,
         "refused", "refused: the game was played by another version of the game"},
        {"refused: the same game was registered before (report 7)", false, "refused",
         "refused: this game was registered before"},
        {"refused: the verifier failed on it 3 times", false, "refused",
         "refused: the server could not re-play the game"},
        {"refused: the re-play ran past its time limit", false, "refused",
         "refused: the re-play took far longer than a game"},
        {"refused: a clock reading at tick 5 is behind the tick schedule (4 ms)", false, "refused",
         "refused: the recording&#39;s clock does not run as a real game&#39;s does"},
        {"refused: <script>alert(1)</script>", false, "refused",
         "refused: &lt;script&gt;alert(1)&lt;/script&gt;"},
        {"verified", true, "refused", "refused: taken off the lists for review"},
    };
    const int older = 8;  // reports before the cases: three of them still on the page
    // Makes an SQL literal by doubling each single quote, so run's becomes run''s. After the
    // insertion the position moves on by 2, past both quotes; a step of 1 would find the second
    // one again and never end.
    auto quoted = [](std::string v) {
        for (std::size_t p = 0; (p = v.find('\'', p)) != std::string::npos; p += 2)
            v.insert(p, 1, '\'');
        return "'" + v + "'";
    };
    for (int i = 1; i <= older; ++i)
        ASSERT_EQ(
            report::parseReply(postReport(s, gameReport("ann@example.org", "secret1", i))->body)
                .status,
            0);
    // Each case gets its own score from 100 up, because the update below finds its report by
    // score. The range must stay clear of the older reports (1 to 8) and of bob's 999.
    int score = 100;
    for (const Case& c : cases) {
        ASSERT_TRUE(postReport(s, gameReport("ann@example.org", "secret1", score)));
        sql(s.database(), "UPDATE reports SET verdict = " + quoted(c.stored) + ", flagged = " +
                              (c.flagged ? "1" : "0") + " WHERE score = " + std::to_string(score));
        ++score;
    }
    // Posted last, so without the filter by member it would be the newest row of all.
    postReport(s, gameReport("bob@example.org", "secret1", 999));

    Browser b(s);
    EXPECT_FALSE(contains(b.get("/user/default.asp"), "Your reports")) << "a stranger sees none";
    b.post("/login", {{"login", "ann@example.org"}, {"password", "secret1"}});
    auto page = b.get("/user/default.asp");
    ASSERT_TRUE(page);
    const std::string body = page->body;
    const std::size_t from = body.find("<h2>Your reports</h2>");
    ASSERT_NE(from, std::string::npos) << body;
    // Limits the checks to this section, as other parts of the page may hold scores of their own.
    const std::string mine = body.substr(from, body.find("</section>", from) - from);
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The expected row runs to the closing tag of the verdict cell, so internal detail left
        // behind the player's words would fail the match too.
        const std::string row = "<td class=\"score\">" + std::to_string(100 + i) +
                                "</td><td class=\"verdict " + c.kind + "\">" + c.shown + "</td>";
        at.push_back(mine.find(row));
        EXPECT_NE(at.back(), std::string::npos) << c.stored << "\n" << mine;
        // The cases were posted in table order, so a later one is newer and must stand nearer to
        // the top, at a smaller offset.
        if (i > 0) {
            EXPECT_LT(at[i], at[i - 1]) << "newest first: " << c.stored;
        }
    }
    EXPECT_EQ(mine.find("<script>"), std::string::npos);
    EXPECT_EQ(mine.find(">999<"), std::string::npos) << "only the member's own reports";
    std::size_t rows = 0;
    // Counts only rows that start with a data cell, so a heading row made of th cells would not be
    // included.
    for (std::size_t p = 0; (p = mine.find("<tr><td", p)) != std::string::npos; ++p) ++rows;
    EXPECT_EQ(rows, 20u);
    // The total covers all of the member's reports, not just the rows shown: 8 older ones and 17
    // cases make 25.
    EXPECT_NE(mine.find("The newest 20 of your " + std::to_string(older + std::size(cases)) +
                        " reports."),
              std::string::npos)
        << mine;
    // The 17 cases leave 3 of the 20 rows for older reports, which are those with scores 8, 7 and
    // 6. So 6 is the last one shown and 5 the first one cut; adding a case moves this border.
    EXPECT_NE(mine.find("<td class=\"score\">6</td>"), std::string::npos);
    EXPECT_EQ(mine.find("<td class=\"score\">5</td>"), std::string::npos);
}

}  // namespace
}  // namespace zorvik::server::test
