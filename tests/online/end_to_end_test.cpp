// The game's registration and send-game against a real zorvik-server on the loopback
// address, and against servers that are down, silent or missing their library.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

#include "engine/counter.h"
#include "fake_peer.h"
#include "graphics/image.h"
#include "online/online_dialogs.h"
#include "online/score_report.h"
#include "platform/headless/headless_browser.h"
#include "platform/headless/headless_machine_facts.h"
#include "platform/internet.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "report/protocol.h"
#include "score_server.h"
#include "shell/commands.h"
#include "shell/headless/key_script.h"
#include "shell/session_fixture.h"
#include "shell/shell_state.h"

using namespace zorvik;
using platform::headless::DialogAnswer;

namespace {

// The opened URLs carry this login with its @ written as %40. The password has letters that no
// encoding of its space would change, so the registration test can search a URL for them.
constexpr const char* kLogin = "ann@x.example";
constexpr const char* kPassword = "s3cret pw";

// Each test queues its dialog answers first, then sets the dialog off by ending a game or choosing
// a menu entry, and last reads what was recorded: the dialogs and their texts, the opened URLs and
// online::scoreReport, which is global and outlives a session.
class OnlineEndToEnd : public SessionTest {
protected:
    // The server override and the environment variable belong to the process, not to the session,
    // so they are put back here, even when an ASSERT ended the test early.
    void TearDown() override {
        SessionTest::TearDown();
        setServerOverride("");
        unsetenv("ZORVIK_HTTP_LIBRARY");
    }
    // Plays a game to a best score of `score`, answers Yes and fills the registration
    // dialog with `answers`; returns the registration dialog's record.
    const platform::headless::ShownDialog& registerScore(int32_t score,
                                                         std::vector<DialogAnswer> answers) {
        startGame();
        // The 6 is the Yes to the question asked at game over. It has to be queued ahead of the
        // registration answers, and all of them before the game ends, because the dialogs take
        // their answers from this queue in order.
        backend().dialogs->answer(DialogAnswer::press(6));
        for (auto& a : answers) backend().dialogs->answer(a);
        endGameWithScore(score);
        EXPECT_GE(until([&] { return dialogsShown(131) == 1; }, 400), 0);
        // The result refers to an entry in the backend's own list, so the tests read it before
        // they show a further dialog or reset the session.
        for (const auto& d : backend().dialogs->shown)
            if (d.number == 131) return d;
        // Static, so the reference outlives the call when no dialog 131 was shown; the caller's
        // checks then fail on an empty record.
        static platform::headless::ShownDialog none;
        return none;
    }
    std::vector<std::string>& urls() { return backend().shell->opened; }
    std::string storedLastLogin() {
        platform::Registry& r = platform::registry();
        auto key = r.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
        uint8_t buf[256] = {};
        // Goes in as the room in the buffer and comes back as the length of the value. The string
        // is built from that length, so a comparison with kLogin also fails if a terminating zero
        // was stored with it.
        uint32_t size = sizeof buf;
        platform::RegistryType type{};
        if (!r.queryValue(key, "lastLogin", &type, buf, &size)) return "<none>";
        return std::string(reinterpret_cast<char*>(buf), size);
    }
    // The game keeps playing: a pass after the dialog runs exactly one tick.
    void expectGameGoesOn() {
        // Three passes are run and the last is looked at: one tick in it means the game is neither
        // stopped nor still catching up on the time the dialog took.
        ticks(3);
        EXPECT_EQ(game().ticksLastPass, 1u);
        EXPECT_FALSE(session->quitting());
    }
};

// What follows `base` in `url`, or an empty string when `url` does not start with it; an opened
// page on another host thus fails the checks on the path.
std::string pathOf(const std::string& url, const std::string& base) {
    return url.rfind(base, 0) == 0 ? url.substr(base.size()) : std::string();
}

// A response may carry several Set-Cookie headers, so all of that name are walked. For "zs=abc;
// Path=/" the ';' is at 6 and the value is 6 - 2 - 1 = 3 characters from position 3: "abc".
// Without a ';' the count is huge and substr stops at the end. A failed request and a missing
// cookie both give an empty string.
std::string cookieValue(const httplib::Result& r, const std::string& name) {
    if (!r) return {};
    for (auto [it, end] = r->headers.equal_range("Set-Cookie"); it != end; ++it) {
        const std::string& c = it->second;
        if (c.rfind(name + "=", 0) == 0)
            return c.substr(name.size() + 1, c.find(';') - name.size() - 1);
    }
    return {};
}

TEST_F(OnlineEndToEnd, RegistrationStoresTheScoreAndTheTicketSignsInOnce) {
    if (!test::serverBuilt()) GTEST_SKIP() << "zorvik-server is not built";
    test::ScoreServer server;
    server.addMember(kLogin, kPassword);
    setServerOverride(server.url());
    start();
    // The digits in the score box of the game-over picture (inside its frame at 216,135:
    // 61 pixels wide for three digits), as runs of columns with ink in them.
    auto digitsInTheScoreBox = [] {
        // Columns 217 to 275 and rows 136 to 165 lie inside the frame, whose own pixels would
        // count as ink. A column has ink when one of its pixels is not opaque black.
        int runs = 0;
        bool last = false;
        for (int32_t x = 217; x < 276; ++x) {
            bool ink = false;
            for (int32_t y = 136; y < 166; ++y) ink |= screenImage.row(y)[x] != 0xFF000000;
            // A run counts at its first column only: for the columns blank, ink, ink, blank, ink
            // the result is 2. A 0 is one run although it is hollow, because its top and bottom
            // put ink in the middle columns.
            runs += ink && !last;
            last = ink;
        }
        return runs;
    };
    const auto& dialog =
        registerScore(120, {DialogAnswer::type(1003, kLogin), DialogAnswer::type(1004, kPassword),
                            DialogAnswer::press(1)});
    // The caption is the one the dialog opened with, so it still shows 120 although the score is 0
    // by now.
    EXPECT_EQ(dialog.initCaption, "Register your score (120)");
    // The registered score is gone from the picture too: the box shows 0, one digit.
    EXPECT_EQ(game().view().screen, GameView::Screen::GameOver);
    EXPECT_EQ(digitsInTheScoreBox(), 1);
    EXPECT_EQ(dialog.initFocus, 1003);  // no login known yet
    EXPECT_TRUE(dialog.ended);
    EXPECT_EQ(online::scoreReport.status, 0) << online::scoreReport.message;  // a new best
    // A successful registration uses the score up: the report, the stored best and the finished
    // game all go back to 0.
    EXPECT_EQ(online::scoreReport.score, 0);
    EXPECT_EQ(bestScore.get(), 0);
    EXPECT_EQ(game().score(), 0);
    ASSERT_FALSE(backend().dialogs->messages.empty());
    EXPECT_EQ(backend().dialogs->messages.back().caption, "Reg OK");
    EXPECT_EQ(storedLastLogin(), kLogin);

    // An ASSERT, as urls()[0] is read next and must exist.
    ASSERT_EQ(urls().size(), 1u);
    const std::string path = pathOf(urls()[0], server.url());
    std::smatch m;
    // The pattern is anchored at both ends, so the URL can hold no parameter beyond these. The
    // ticket's 22 characters or more come from an alphabet of 64, 6 bits each, which makes room
    // for at least 132 bits.
    ASSERT_TRUE(std::regex_search(
        path, m,
        std::regex("^/user/default\\.asp\\?computerid=[0-9A-F-]{36}&gameid=36&loginname=ann%40x\\."
                   "example&ticket=([A-Za-z0-9_-]{22,})&showable=1$")))
        << urls()[0];
    EXPECT_EQ(urls()[0].find("s3cret"), std::string::npos);

    // The client stands in for the player's browser. It does not follow redirects unless told to,
    // so the 303 itself can be looked at, with its cookie and its target.
    httplib::Client web("127.0.0.1", server.port);
    auto first = web.Get(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 303);
    const std::string signedIn = cookieValue(first, "zs");
    ASSERT_FALSE(signedIn.empty());
    const std::string page = first->get_header_value("Location");
    // The page the browser ends up on has no ticket in its address; from here on the cookie alone
    // says who is signed in.
    EXPECT_EQ(page.find("ticket"), std::string::npos);
    // httplib's client keeps no cookies between requests, so the session cookie is handed over
    // explicitly.
    auto mine = web.Get(page, {{"Cookie", "zs=" + signedIn}});
    ASSERT_TRUE(mine);
    EXPECT_NE(mine->body.find("Your best, Ann"), std::string::npos);
    EXPECT_NE(mine->body.find("<strong>120</strong>"), std::string::npos);

    auto again = web.Get(path);  // the same ticket a second time
    ASSERT_TRUE(again);
    // A used ticket may still get an answer, but no session cookie comes with it.
    EXPECT_TRUE(cookieValue(again, "zs").empty());

    // The password stays in memory for the run only.
    session->shutdown();
    // scoreReport is a global and can still be read after the shutdown; every byte of the password
    // field has to be zero, not just the first.
    for (char c : online::scoreReport.password) EXPECT_EQ(c, '\0');
}

TEST_F(OnlineEndToEnd, UnknownLoginAndWrongPasswordOpenTheirPagesAndTheScoreStays) {
    if (!test::serverBuilt()) GTEST_SKIP() << "zorvik-server is not built";
    test::ScoreServer server;
    server.addMember(kLogin, kPassword);
    setServerOverride(server.url());
    start();
    // Two tries in one dialog. The first, with an unknown login, opens the sign-up page. The
    // second types only a new login, so \"pw\" is still in the password field, and as ann's
    // password it is wrong: the password-help page opens.
    const auto& dialog = registerScore(
        75, {DialogAnswer::type(1003, "nobody@x.example"), DialogAnswer::type(1004, "pw"),
             DialogAnswer::press(1), DialogAnswer::type(1003, kLogin), DialogAnswer::press(1)});
    EXPECT_FALSE(dialog.ended);  // still open when the script ran out
    EXPECT_EQ(dialog.texts.at(1), "Try again");
    const std::vector<std::string> expected = {
        server.url() + "/redirect.asp?gameid=36&button=new_user&login=nobody%40x.example",
        server.url() + "/getpass.asp?mail=ann%40x.example"};
    // The whole list is compared, so the order of the two pages counts and a third page would
    // fail.
    EXPECT_EQ(urls(), expected);
    EXPECT_EQ(bestScore.get(), 75);
    EXPECT_EQ(storedLastLogin(), "<none>");
    // The registration can still be made from the menu.
    backend().dialogs->answer(DialogAnswer::type(1004, kPassword));
    backend().dialogs->answer(DialogAnswer::enter());
    // The menu opens the same dialog without a game being ended, and the best score of 75 kept
    // from the failed tries is what it registers. The right password typed above replaces the one
    // remembered from them.
    backend().window->chooseMenu(40007);
    tick();
    EXPECT_EQ(dialogsShown(131), 2);
    EXPECT_EQ(backend().dialogs->last()->initFocus, 1);  // login and password known
    EXPECT_EQ(online::scoreReport.status, 0) << online::scoreReport.message;
    EXPECT_EQ(bestScore.get(), 0);
}

TEST_F(OnlineEndToEnd, NewerVersionOpensItsPageAndStillRegisters) {
    if (!test::serverBuilt()) GTEST_SKIP() << "zorvik-server is not built";
    // The server is told that 5 is the current version; the game learns this from the reply to its
    // report and keeps it in versionGameId.
    test::ScoreServer server({"--current-version", "5"});
    server.addMember(kLogin, kPassword);
    setServerOverride(server.url());
    start();
    // Queued before the game is played, because the message box comes up during the registration.
    // With Cancel the member page stays closed, and the version page is the only URL left to
    // expect.
    backend().dialogs->answerMessage(platform::kIdCancel);  // no member page
    const auto& dialog =
        registerScore(30, {DialogAnswer::type(1003, kLogin), DialogAnswer::type(1004, kPassword),
                           DialogAnswer::press(1)});
    EXPECT_TRUE(dialog.ended);
    EXPECT_EQ(online::scoreReport.versionGameId, 5) << online::scoreReport.message;
    EXPECT_EQ(online::scoreReport.status, 0) << online::scoreReport.message;
    EXPECT_EQ(urls(), std::vector<std::string>{server.url() + "/version.asp?gameid=5"});
    EXPECT_EQ(bestScore.get(), 0);
    EXPECT_EQ(storedLastLogin(), kLogin);
}

// The game only opens a page with the addresses filled in. The test then plays the browser: it
// fetches that page, posts its form and looks for the mail in the server's outbox.
TEST_F(OnlineEndToEnd, SendGamePutsAMailInTheOutboxOnceThePageIsPosted) {
    if (!test::serverBuilt()) GTEST_SKIP() << "zorvik-server is not built";
    test::ScoreServer server;
    setServerOverride(server.url());
    start();
    tick();
    // The first three answers fill in and send dialog 380; Escape is for the question, dialog 381,
    // that follows.
    for (auto a :
         {DialogAnswer::type(1014, "ann@x.example"), DialogAnswer::type(1017, "bob@y.example"),
          DialogAnswer::press(1), DialogAnswer::escape()})
        backend().dialogs->answer(a);
    backend().window->chooseMenu(40031);
    tick();
    const auto* dialog = backend().dialogs->last();
    ASSERT_EQ(dialog->number, 380u);
    EXPECT_EQ(dialog->initFocus, 1014);  // no login known: the sender's own address first
    EXPECT_TRUE(dialog->ended);
    EXPECT_EQ(dialog->texts.at(1017), "");  // emptied for the next friend
    EXPECT_EQ(dialog->texts.at(1014), "ann@x.example");
    EXPECT_EQ(dialog->texts.at(1020), "");
    // The question after it says where the game really goes from; Escape answered it.
    ASSERT_EQ(dialogsShown(381), 1);
    // The question is the first record and dialog 380 the last, although 380 was opened first: the
    // question is asked and closed while 380 is still up.
    const auto& question = backend().dialogs->shown[0];
    EXPECT_EQ(question.caption, "Confirm in your browser");
    EXPECT_EQ(question.texts.at(1021).rfind("Confirm on the page that opened in your browser", 0),
              0u);
    EXPECT_TRUE(question.ended);
    EXPECT_TRUE(backend().dialogs->messages.empty());
    ASSERT_EQ(urls().size(), 1u);
    const std::string path = pathOf(urls()[0], server.url());
    EXPECT_NE(path.find("/sendgamefromgame.asp?computerid="), std::string::npos);
    EXPECT_NE(path.find("&gameid=36&from=ann%40x.example&to=bob%40y.example"), std::string::npos);

    // The outbox is listed once before the form is posted, so the address found in it afterwards
    // can only come from the steps in between.
    std::string before;
    server.admin({"outbox", "list"}, &before);
    EXPECT_EQ(before.find("bob@y.example"), std::string::npos);

    httplib::Client web("127.0.0.1", server.port);
    auto form = web.Get(path);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->status, 200);
    // The matches point into form->body, so `form` has to live until m[1] has been used in the
    // post below.
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(form->body, m, std::regex("name=\"csrf\" value=\"([A-Za-z0-9_-]+)\"")));
    std::string cookies;
    // Builds one Cookie header from all Set-Cookie headers without their attributes: "a=1; Path=/"
    // and "b=2; Path=/" become "a=1; b=2". The post needs the cookies of the same response that
    // the csrf value came from.
    for (auto [it, end] = form->headers.equal_range("Set-Cookie"); it != end; ++it)
        cookies += (cookies.empty() ? "" : "; ") + it->second.substr(0, it->second.find(';'));
    auto sent = web.Post("/sendgamefromgame.asp", {{"Cookie", cookies}},
                         httplib::Params{{"csrf", m[1]},
                                         {"computerid", "x"},
                                         {"from", "ann@x.example"},
                                         {"to", "bob@y.example"}});
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200) << sent->body;
    std::string after;
    server.admin({"outbox", "list"}, &after);
    EXPECT_NE(after.find("bob@y.example"), std::string::npos) << after;
}

// Every failed try says what happened under the fields and leaves the button at "Try
// again"; the pages the outcome calls for open, and the score stays registrable.
TEST_F(OnlineEndToEnd, EveryFailureSaysWhatHappenedAndOffersAnotherTry) {
    struct Case {
        const char* name;
        std::string reply;  // the peer's whole answer; empty: nobody listens
        const char* library;
        int32_t status;
        std::string statusLine;
        std::string pathOpened;  // below the peer's URL; empty: no page
    };
    const std::string login = kLogin;
    // In a well-formed reply the first line becomes the status and the third the server's own
    // text: "8", "1", "Server busy; ..." gives status 8 and that text after the colon. Network
    // errors are a code added to kNetErrorBase, 7 for a refused connection. The peer of the last
    // case would answer 0, success, so the status -1 shows that it was not asked.
    const std::vector<Case> cases = {
        {"wrong password", test::FakePeer::response("3\r\n1\r\nWrong password"), nullptr, 3,
         "Wrong password: the password-help page is open in your browser.",
         "/getpass.asp?mail=ann%40x.example"},
        {"unknown login", test::FakePeer::response("2\r\n1\r\nNo such member"), nullptr, 2,
         "Unknown login: no member is called " + login +
             ". The sign-up page is open in your browser.",
         "/redirect.asp?gameid=36&button=new_user&login=ann%40x.example"},
        {"garbage", test::FakePeer::response("<html><body>It works!</body></html>"), nullptr,
         online::kBadReply,
         "The score server answered with something that is not a score reply. Nothing was "
         "registered.",
         ""},
        {"server's refusal",
         test::FakePeer::response("8\r\n1\r\nServer busy; try again in a minute"), nullptr, 8,
         "The score server did not register the score: Server busy; try again in a minute", ""},
        {"connection refused", "", nullptr, platform::kNetErrorBase + 7,
         "The score server refused the connection: it is not running or not reachable. Nothing "
         "was registered.",
         ""},
        {"no HTTP library", test::FakePeer::response("0\r\n1\r\nnot asked"),
         "libzorvik-no-http.so.4", -1,
         "No HTTP library: libzorvik-no-http.so.4 is missing, so the game cannot go online. Its "
         "download page is open in your browser.",
         "/dll/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::FakePeer> peer;
        // The address for the case where nobody listens; a case with a reply puts its own peer's
        // URL in its place.
        std::string base = "http://127.0.0.1:" + std::to_string(test::closedPort());
        if (!c.reply.empty()) {
            peer = std::make_unique<test::FakePeer>(test::FakePeer::Mode::Reply, c.reply);
            base = peer->url();
        }
        setServerOverride(base);
        // Set before the session starts, so that the whole run sees the replaced library name.
        if (c.library) setenv("ZORVIK_HTTP_LIBRARY", c.library, 1);
        start();
        const auto& dialog =
            registerScore(40, {DialogAnswer::type(1003, kLogin),
                               DialogAnswer::type(1004, kPassword), DialogAnswer::press(1)});
        EXPECT_FALSE(dialog.ended);
        EXPECT_EQ(dialog.initTexts.at(1011), "");  // nothing to say before a try
        EXPECT_EQ(online::scoreReport.status, c.status) << online::scoreReport.message;
        EXPECT_EQ(dialog.texts.at(1), "Try again");
        EXPECT_EQ(dialog.texts.at(1011), c.statusLine);
        const std::vector<std::string> expected =
            c.pathOpened.empty() ? std::vector<std::string>{}
                                 : std::vector<std::string>{base + c.pathOpened};
        EXPECT_EQ(urls(), expected);
        // A failed try must not cost the player the score: the best stays at 40 and can be
        // registered later.
        EXPECT_EQ(bestScore.get(), 40);
        EXPECT_EQ(online::scoreReport.score, 0);
        expectGameGoesOn();
        // The next case needs a session of its own, with no dialogs, pages or best score left from
        // this one. The peer goes at the end of the pass.
        session.reset();
        unsetenv("ZORVIK_HTTP_LIBRARY");
    }
}

// OK pressed again while a try runs starts no second one; afterwards it does.
TEST_F(OnlineEndToEnd, OkWhileATryRunsDoesNothing) {
    test::FakePeer peer(test::FakePeer::Mode::Reply,
                        test::FakePeer::response("3\r\n1\r\nWrong password"));
    setServerOverride(peer.url());
    start();
    const auto& dialog = registerScore(
        40, {DialogAnswer::type(1003, kLogin), DialogAnswer::type(1004, kPassword),
             DialogAnswer::press(1), DialogAnswer::pressWhileBusy(1),
             DialogAnswer::pressWhileBusy(1), DialogAnswer::type(1004, "another pw")});
    // Two typed fields, the press that starts the try, two presses while it runs and one more
    // typed field make 6. Since all were used, the single request below means the busy presses
    // were ignored, not left over.
    EXPECT_EQ(dialog.answersUsed, 6);  // the presses were given while it was busy
    EXPECT_EQ(peer.requests(), 1);
    EXPECT_EQ(dialog.texts.at(1), "Try again");
    // Login and password are remembered from the first dialog, so one press is enough to start the
    // second try.
    backend().dialogs->answer(DialogAnswer::press(1));
    backend().window->chooseMenu(40007);
    tick();
    EXPECT_EQ(peer.requests(), 2);
}

TEST_F(OnlineEndToEnd, SilentServerTimesOutWhileTheDialogKeepsDrawing) {
    test::FakePeer silent(test::FakePeer::Mode::Silent);
    setServerOverride(silent.url());
    start();
    // The clock also covers playing the game up to the dialog, so the measured time can only be
    // longer than the wait itself.
    const auto t0 = std::chrono::steady_clock::now();
    const auto& dialog =
        registerScore(40, {DialogAnswer::type(1003, kLogin), DialogAnswer::type(1004, kPassword),
                           DialogAnswer::press(1)});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // One second below the 20 seconds that the status line names, to leave room for rounding in
    // the timers.
    EXPECT_GE(seconds, 19.0);
    EXPECT_LT(seconds, 120.0);  // gave up, however slow the machine
    EXPECT_EQ(online::scoreReport.status, platform::kNetErrorBase + 28);  // timed out
    EXPECT_EQ(dialog.texts.at(1), "Try again");
    EXPECT_EQ(dialog.texts.at(1011),
              "The score server did not answer within 20 seconds. Nothing was registered; try "
              "again later.");
    // Kept drawing while it waited: at least once a second, however slow the machine.
    EXPECT_GE(dialog.redraws, static_cast<int>(seconds));
    expectGameGoesOn();
}

// Send-game without the library opens its page as built.
TEST_F(OnlineEndToEnd, SendGameWithoutTheLibraryOpensThePageAsBuilt) {
    if (!test::serverBuilt()) GTEST_SKIP() << "zorvik-server is not built";
    test::ScoreServer server;
    setServerOverride(server.url());
    setenv("ZORVIK_HTTP_LIBRARY", "libzorvik-no-http.so.4", 1);
    start();
    tick();
    // Only the friend's address is typed; the sender's field is left as it is, and the page still
    // opens.
    backend().dialogs->answer(DialogAnswer::type(1017, "bob@y.example"));
    backend().dialogs->answer(DialogAnswer::press(1));
    backend().dialogs->answer(DialogAnswer::press(7));  // no more friends
    backend().window->chooseMenu(40031);
    tick();
    EXPECT_TRUE(backend().dialogs->last()->ended);
    ASSERT_EQ(urls().size(), 1u);
    EXPECT_NE(urls()[0].find("&to=bob%40y.example"), std::string::npos);
    expectGameGoesOn();
}

// A recipient that is missing or no address keeps the dialog open, says so under the
// fields and puts the keyboard in the field; no page opens. A known login puts the
// keyboard in the friend's field from the start.
TEST_F(OnlineEndToEnd, SendGameRefusesAMissingOrMalformedRecipient) {
    struct Case {
        const char* recipient;
        const char* statusLine;
    };
    // Each row breaks the address in another way: empty, no @, no dot after the @, a space,
    // nothing before the @, two @.
    const Case cases[] = {
        {"", "Write your friend's e-mail address in the second field."},
        {"bob", "\"bob\" is not an e-mail address: write it as name@example.org."},
        {"bob@localhost",
         "\"bob@localhost\" is not an e-mail address: write it as name@example.org."},
        {"bo b@y.example",
         "\"bo b@y.example\" is not an e-mail address: write it as name@example.org."},
        {"@y.example", "\"@y.example\" is not an e-mail address: write it as name@example.org."},
        {"a@b@y.example",
         "\"a@b@y.example\" is not an e-mail address: write it as name@example.org."},
    };
    // No server is needed: nothing here should get as far as a page, and the port is closed in
    // case something does.
    setServerOverride("http://127.0.0.1:" + std::to_string(test::closedPort()));
    start();
    // Makes the login known without a registration, which is what moves the first focus to the
    // friend's field.
    online::copyField(online::scoreReport.loginName, std::string(kLogin));
    tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipient);
        backend().dialogs->answer(DialogAnswer::type(1017, c.recipient));
        backend().dialogs->answer(DialogAnswer::enter());
        backend().window->chooseMenu(40031);
        tick();
        const auto* dialog = backend().dialogs->last();
        ASSERT_EQ(dialog->number, 380u);
        // initFocus is the field at opening and `focus` the one after the refused Enter; both must
        // be the friend's.
        EXPECT_EQ(dialog->initFocus, 1017);
        EXPECT_FALSE(dialog->ended);
        EXPECT_EQ(dialog->texts.at(1020), c.statusLine);
        EXPECT_EQ(dialog->focus, 1017);
        EXPECT_EQ(dialog->texts.at(1014), kLogin);
    }
    // Checked after the loop, so it covers all the rows together.
    EXPECT_TRUE(urls().empty());
    EXPECT_EQ(dialogsShown(381), 0);

    // A good address with no browser to open the page: nothing was sent, and it says so
    // instead of asking to confirm on a page that is not there.
    backend().shell->browserWorks = false;
    backend().dialogs->answer(DialogAnswer::type(1017, "bob@y.example"));
    backend().dialogs->answer(DialogAnswer::enter());
    backend().window->chooseMenu(40031);
    tick();
    EXPECT_EQ(backend().dialogs->last()->texts.at(1020),
              "No web browser opened, so the game was not sent.");
    EXPECT_FALSE(backend().dialogs->last()->ended);
    EXPECT_EQ(dialogsShown(381), 0);
    // Exactly one message box in the whole test, so the refusals above showed theirs in the status
    // line only.
    ASSERT_EQ(backend().dialogs->messages.size(), 1u);
    EXPECT_EQ(backend().dialogs->messages[0].text, "Unable to open web browser window");
}

// The headless runner's own script: fields typed, answers given, pages printed.
TEST_F(OnlineEndToEnd, ScriptedSendGamePrintsThePageItOpens) {
    if (!test::serverBuilt()) GTEST_SKIP() << "zorvik-server is not built";
    test::ScoreServer server;
    setServerOverride(server.url());
    // Menu entry 40031 is chosen at tick 3, and the answers after it are used up in order by the
    // dialog and then by the question.
    KeyScript script;
    std::string error;
    ASSERT_TRUE(
        parseKeyScript("@3 menu 40031\n"
                       "answer type 1014 ann@x.example\n"
                       "answer type 1017 bob+games@y.example\n"
                       "answer ok\n"
                       "answer escape\n",
                       script, error))
        << error;
    std::ostringstream out;
    EXPECT_EQ(runKeyScript(script, 7, 5, out, ""), 0);
    const std::string lines = out.str();
    // The URL is printed on a line of its own directly before the line for tick 3, the tick that
    // opened it. The + in the address must appear as %2B, as a bare + in a query reads as a space.
    const size_t url = lines.find("url=" + server.url() + "/sendgamefromgame.asp?computerid=");
    ASSERT_NE(url, std::string::npos) << lines;
    EXPECT_NE(lines.find("&from=ann%40x.example&to=bob%2Bgames%40y.example\ntick=3 "),
              std::string::npos)
        << lines;
}

}  // namespace

namespace {

TEST_F(OnlineEndToEnd, TamperedScoreIsKeptForReviewAndNotRegistered) {
    if (!test::serverBuilt()) GTEST_SKIP() << "zorvik-server is not built";
    test::ScoreServer server;
    server.addMember(kLogin, kPassword);
    setServerOverride(server.url());
    start();
    // Raised only while the game is played and reported, then lowered at once, because the flag is
    // global and later tests would see it too.
    tamperFlag = true;
    const auto& dialog =
        registerScore(90, {DialogAnswer::type(1003, kLogin), DialogAnswer::type(1004, kPassword),
                           DialogAnswer::press(1)});
    tamperFlag = false;
    // The server itself refuses the report, so its text follows the same opening words as any
    // other refusal, the best score of 90 is kept and no page opens.
    EXPECT_EQ(online::scoreReport.status, report::status::kInconsistent);
    EXPECT_EQ(dialog.texts.at(1), "Try again");
    EXPECT_EQ(dialog.texts.at(1011),
              "The score server did not register the score: Report not accepted; kept for review");
    EXPECT_EQ(bestScore.get(), 90);
    EXPECT_TRUE(urls().empty());
}

}  // namespace
