// The score report over real HTTP against the real server process.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "report/protocol.h"
#include "report/reply.h"
#include "server_process.h"

namespace zorvik::server::test {
namespace {

namespace st = report::status;
using report::kDefaultKey;
using report::Key;
using report::scramble;

// Posts a raw body and checks what holds for accepted and refused reports alike: HTTP 200 and a
// body under 255 bytes, with the verdict inside the parsed reply. When no reply comes, the
// expectation fails and a default Reply is returned, so the test goes on without reading a missing
// result.
report::Reply send(const ServerProcess& s, const std::string& body) {
    auto r = postReport(s, body);
    EXPECT_TRUE(r) << "no reply";
    if (!r) return {};
    EXPECT_EQ(r->status, 200);
    EXPECT_LT(r->body.size(), 255u);
    return report::parseReply(r->body);
}
report::Reply send(const ServerProcess& s, const report::ReportValues& v) {
    return send(s, report::encodeBody(v, kDefaultKey));
}

// Counts flagged reports too, so a difference of one tells a stored report from a refused one.
// COUNT(*) gives exactly one row, which is why [0][0] can be read directly.
int reportCount(const ServerProcess& s) {
    return std::stoi(sql(s.database(), "SELECT COUNT(*) FROM reports")[0][0]);
}

TEST(ReportEndpoint, RoundTripBestAndTicket) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    // The login differs in case from the member's address and is still accepted.
    auto first = send(s, gameReport("Ann@Example.org", "secret1", 1200));
    EXPECT_EQ(first.status, st::kNewBest) << first.message;
    EXPECT_EQ(first.versionGameId, 1);
    // 22 characters of 6 bits carry 132 bits; 21 would carry only 126.
    EXPECT_GE(first.ticket.size(), 22u);  // at least 128 bits in base64url
    auto lower = send(s, gameReport("ann@example.org", "secret1", 900));
    EXPECT_EQ(lower.status, st::kRegistered);
    EXPECT_FALSE(lower.ticket.empty());
    EXPECT_NE(lower.ticket, first.ticket);
    // After a best of 1200, another 1200 is merely registered: only a strictly higher score, like
    // the 1500 below, is a new best.
    auto equal = send(s, gameReport("ann@example.org", "secret1", 1200));
    EXPECT_EQ(equal.status, st::kRegistered);
    auto higher = send(s, gameReport("ann@example.org", "secret1", 1500));
    EXPECT_EQ(higher.status, st::kNewBest);

    // Every field stored decoded, with the peer; tickets only as hashes.
    auto row = sql(
        s.database(),
        "SELECT login, computer_id, peer, system_text, play_time_at_best, total_play_time, "
        "checksum, "
        "byte_count, guard_value, guard_check, speed_figure FROM reports ORDER BY id LIMIT 1")[0];
    // The login is kept as it was sent, capitals included, not as the member was added.
    EXPECT_EQ(row[0], "Ann@Example.org");
    EXPECT_EQ(row[1], kComputerId);
    EXPECT_EQ(row[2], "127.0.0.1");
    EXPECT_EQ(row[3], "CPU UNKNOWN Ver 6.1 Build 0");
    // These figures are the fixed ones from gameReport. They all differ, so two columns swapped on
    // the way to the database would show up here.
    EXPECT_EQ(row[4], "60000");
    EXPECT_EQ(row[5], "120000");
    EXPECT_EQ(row[6], "123456789");
    EXPECT_EQ(row[7], "700000");
    EXPECT_EQ(row[8], "11");
    EXPECT_EQ(row[9], "22");
    EXPECT_EQ(row[10], "4242");
    // Looking for the plain ticket in the hash column must find nothing.
    EXPECT_TRUE(
        sql(s.database(), "SELECT hash FROM tokens WHERE hash = '" + first.ticket + "'").empty());

    auto c = s.client();
    auto home = c.Get("/");
    ASSERT_TRUE(home);
    EXPECT_NE(home->body.find("1500"), std::string::npos);
    EXPECT_EQ(home->body.find("ann@example.org"), std::string::npos)
        << "addresses never on public pages";
}

TEST(ReportEndpoint, EveryStatus) {
    // Some cases below fail to log in on purpose. The high limit keeps kTooManyAttempts from
    // taking the place of the status each case expects.
    ServerProcess s({"--login-failures", "100"});
    addMember(s, "ann@example.org", "Ann", "secret1");
    addMember(s, "bob@example.org", "Bob", "secret2", /*confirmed=*/false);
    // tamperedScore turns 5000 into -5001, the value read back from the database at the end of
    // this test.
    auto tampered = gameReport("ann@example.org", "secret1", report::tamperedScore(5000));
    auto badFa = report::encodeBody(gameReport("ann@example.org", "secret1", 100), kDefaultKey);
    {
        // fa claims another score than f4.
        const std::size_t at = badFa.find("&fa=") + 4;
        // The body is edited after encoding, so f4 still says 100 while fa says 999. The new value
        // is scrambled with the right key: it decodes properly, and the disagreement is what gets
        // it refused.
        badFa.replace(at, badFa.find('&', at) - at, scramble("999ann@example.org", kDefaultKey));
    }
    auto badFb = report::encodeBody(gameReport("ann@example.org", "secret1", 100), kDefaultKey);
    {
        // The leading '&' and the '=' pin the search to the field's name, and the 4 steps over
        // them to the value.
        const std::size_t at = badFb.find("&fb=") + 4;
        badFb.replace(at, badFb.find('&', at) - at, scramble("5", kDefaultKey));
    }
    auto otherGame = gameReport("ann@example.org", "secret1", 100);
    // The report is well formed and the login is good; only the game id is changed.
    otherGame.gameId = 37;

    struct Case {
        const char* what;
        std::string body;
        int status;
        bool stored;
    };
    // The stored column follows one rule: a report with a failed login or an undecodable body
    // leaves no row, while an inconsistent one from a confirmed member is kept and flagged. A body
    // scrambled with another key belongs to the first group, since its fields do not decode and
    // the login is never judged.
    const Case cases[] = {
        {"unknown login", report::encodeBody(gameReport("nobody@example.org", "x", 5), kDefaultKey),
         st::kUnknownLogin, false},
        {"wrong password",
         report::encodeBody(gameReport("ann@example.org", "nope", 5), kDefaultKey),
         st::kWrongPassword, false},
        {"not confirmed",
         report::encodeBody(gameReport("bob@example.org", "secret2", 5), kDefaultKey),
         st::kNotConfirmed, false},
        {"tampered", report::encodeBody(tampered, kDefaultKey), st::kInconsistent, true},
        {"fa mismatch", badFa, st::kInconsistent, true},
        {"fb mismatch", badFb, st::kInconsistent, true},
        {"other game", report::encodeBody(otherGame, kDefaultKey), st::kInconsistent, true},
        {"other key",
         report::encodeBody(gameReport("ann@example.org", "secret1", 5),
                            Key{1, 2, 3, 4, 5, 6, 7, 8}),
         st::kMalformed, false},
    };
    for (const auto& c : cases) {
        // Counted anew for each case, so one wrong result does not spoil the checks of the cases
        // after it.
        const int before = reportCount(s);
        auto reply = send(s, c.body);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.message;
        // None of these cases earns a ticket, not even those that are stored.
        EXPECT_TRUE(reply.ticket.empty()) << c.what;
        EXPECT_EQ(reportCount(s), before + (c.stored ? 1 : 0)) << c.what;
    }
    // Flagged reports stay off every list.
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM reports WHERE flagged = 1")[0][0], "4");
    // The four stored cases come from a confirmed member, yet none of them may enter a ranking.
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM best_scores")[0][0], "0");
    auto reasons = sql(s.database(), "SELECT flag_reason, score FROM reports ORDER BY id");
    // The refused cases before it leave no row, so the first row by id is the tampered report.
    EXPECT_EQ(reasons[0][0], "tampered");
    EXPECT_EQ(reasons[0][1], "-5001");
}

TEST(ReportEndpoint, TooManyAttempts) {
    // The limit equals the number of wrong passwords sent below, so the fourth attempt is the
    // first one to be turned away unheard.
    ServerProcess s({"--login-failures", "3"});
    addMember(s, "ann@example.org", "Ann", "secret1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(send(s, gameReport("ann@example.org", "bad", 5)).status, st::kWrongPassword);
    // Now even the right password waits for the window.
    EXPECT_EQ(send(s, gameReport("ann@example.org", "secret1", 5)).status, st::kTooManyAttempts);
    EXPECT_EQ(reportCount(s), 0);
}

// Replaces one field's raw value in a good body.
std::string withRaw(std::string body, const std::string& name, const std::string& value) {
    // f1 opens the body and has no '&' before it. For the others the '&' and '=' make the match
    // exact: "&f5=" does not hit f5b. The name must be present in the body.
    const std::string key = (name == "f1" ? "" : "&") + name + "=";
    const std::size_t at = (name == "f1" ? 0 : body.find(key)) + key.size();
    // The last field has no '&' after it, so its value runs to the end of the body.
    std::size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    // The value goes in untouched. The caller scrambles it where the field needs that, and may
    // even smuggle in further fields, as the case "36&f4=00" does.
    return body.replace(at, end - at, value);
}

TEST(ReportEndpoint, HostileInput) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    const std::string good =
        report::encodeBody(gameReport("ann@example.org", "secret1", 10), kDefaultKey);
    // Hostile text is scrambled with the right key, so it gets past the decoding and is judged by
    // what it says.
    auto sc = [](const std::string& t) { return scramble(t, kDefaultKey); };
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    // The body just over 16 KB has 16388 bytes: 16384 plus the four of "&fg=". Texts with a NUL
    // are built with an explicit length, because a plain literal would be cut at the NUL. The two
    // logins made of SQL and HTML are well-formed text, so they end as unknown logins and not as
    // malformed bodies.
    const Case cases[] = {
        {"empty body", "", st::kMalformed},
        {"just over 16 KB", good + "&fg=" + std::string(16384 - good.size(), 'A'), st::kMalformed},
        {"100 KB", good + std::string(100000, 'A'), st::kMalformed},
        {"missing field", good.substr(0, good.find("&fi=")), st::kMalformed},
        {"repeated field", good + "&fi=", st::kMalformed},
        {"unknown field", good + "&x=1", st::kMalformed},
        {"fields out of order", withRaw(good, "f2", "36&f4=00"), st::kMalformed},
        {"odd-length scramble", withRaw(good, "f4", "ABC"), st::kMalformed},
        {"non-hex scramble", withRaw(good, "f4", "ZZ"), st::kMalformed},
        {"score out of range", withRaw(good, "f4", sc("99999999999")), st::kMalformed},
        {"negative play time", withRaw(good, "f5", sc("-1")), st::kMalformed},
        {"percent escapes", withRaw(good, "f1", "%27"), st::kMalformed},
        {"NUL in login", withRaw(good, "f1", sc(std::string("ann\0x", 5))), st::kMalformed},
        {"NUL in password", withRaw(good, "f3", sc(std::string("\0", 1))), st::kMalformed},
        {"SQL in login",
         report::encodeBody(gameReport("x' OR '1'='1'; DROP TABLE members; --", "secret1", 5),
                            kDefaultKey),
         st::kUnknownLogin},
        {"HTML in login",
         report::encodeBody(gameReport("<script>alert(1)</script>", "p", 5), kDefaultKey),
         st::kUnknownLogin},
    };
    for (const auto& c : cases) {
        auto reply = send(s, c.body);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.message;
    }
    // Not one of the cases above may leave a row, which also makes the single-row query below
    // unambiguous.
    EXPECT_EQ(reportCount(s), 0);

    // Markup and SQL in the texts of an accepted report are stored as text and never run.
    auto v = gameReport("ann@example.org", "secret1", 10);
    v.systemText = "<b>'); DELETE FROM reports; --";
    v.extra1 = "\"&<>";
    EXPECT_EQ(send(s, v).status, st::kNewBest);
    auto row = sql(s.database(), "SELECT system_text, extra1 FROM reports")[0];
    EXPECT_EQ(row[0], v.systemText);
    EXPECT_EQ(row[1], v.extra1);
    // The member is still there, so the DROP TABLE sent as a login was never run.
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM members")[0][0], "1");

    // A wrong content type is not a report.
    auto c = s.client();
    // The body is the good one and only its type differs. The refusal still comes as a report
    // reply that can be parsed.
    auto r = c.Post("/r0005.asp", good, "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(report::parseReply(r->body).status, st::kMalformed);
    // A body far over any report is cut off before it fills memory.
    auto huge = c.Post("/r0005.asp", std::string(400000, 'A'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(huge);
    // The 100 KB body above still got a report reply with its own status; this one gets a plain
    // HTTP 413.
    EXPECT_EQ(huge->status, 413);
    // The one row is the report with markup and SQL in its texts; the two posts after it added
    // nothing.
    EXPECT_EQ(reportCount(s), 1);
    auto health = c.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

// Returns a bare descriptor that the caller must close, or -1 when the connection fails.
int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(ReportEndpoint, SlowClientsDoNotStopOthers) {
    ServerProcess s;  // read timeout 2 s
    // Eight clients trickle a request's head a byte at a time.
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < 8; ++i)
        slow.emplace_back([&] {
            int fd = connectTo(s.port());
            // The head is 308 bytes long, so at 150 ms a byte the trickle lasts about 46 s. Each
            // pause is far shorter than the 2 s read time-out, so silence is not what could end
            // these clients. The blank line that would finish the head is never sent.
            const std::string head =
                "POST /r0005.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\nX-Pad: " +
                std::string(240, 'p') + "\r\n";
            for (char ch : head) {
                // A failed send means the server has dropped this client. The stop flag lets the
                // thread leave within one pause once the test has what it needs.
                if (stop || send(fd, &ch, 1, MSG_NOSIGNAL) != 1) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            close(fd);
        });
    // Gives the slow clients time to connect and begin, so that the requests below really compete
    // with them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto c = s.client();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        auto r = c.Get("/healthz");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    // Blocked behind them, these would wait out the whole trickle (over 40 s).
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));

    // A client that goes silent mid-request is dropped after the read timeout.
    int fd = connectTo(s.port());
    ASSERT_GE(fd, 0);
    // The request breaks off inside a header, so the server can only wait for more or give up.
    const std::string part = "GET /healthz HTTP/1.1\r\nHost:";
    ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
    // The 60 s limit on the socket only keeps recv from hanging the test. If it were reached, the
    // 45 s check below would fail.
    timeval tv{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[256];
    const auto t1 = std::chrono::steady_clock::now();
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Closed, or closed after a refusal; never served.
    if (n > 0) {
        // An answer is allowed if it is a 4xx refusal; a close without a word passes too.
        EXPECT_NE(std::string(buf, static_cast<std::size_t>(n)).find("HTTP/1.1 4"),
                  std::string::npos);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(45));
    close(fd);
    // Must be set before the joins, or each of them could wait for the rest of a trickle.
    stop = true;
    for (auto& t : slow) t.join();
}

std::string playerLogin(int m) {
    std::string login = "p";
    login += std::to_string(m);
    login += "@example.org";
    return login;
}

TEST(ReportEndpoint, TwoServersOneDatabase) {
    ServerProcess a;
    // The second server has its own directory and port but works on the first one's database. With
    // SQLite that file lies in the directory of a, so a is declared first and thus destroyed last.
    ServerProcess b({}, a.database());
    const int members = 6, perMember = 8;
    for (int m = 0; m < members; ++m)
        addMember(a, playerLogin(m), "Player" + std::to_string(m), "secret1");
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    // One thread per member keeps that member's reports in order while they alternate between the
    // servers: even i goes to b, odd i to a. Scores are 100 * m + i, so member 5 sends 500 up to
    // 507. m is captured by value because the loop goes on changing it.
    for (int m = 0; m < members; ++m)
        threads.emplace_back([&, m] {
            for (int i = 0; i < perMember; ++i) {
                const ServerProcess& s = (i % 2) ? a : b;
                auto r = postReport(s, gameReport(playerLogin(m), "secret1", 100 * m + i));
                // Statuses up to kRegistered are the accepted ones, a new best or a plain
                // registration.
                if (r && report::parseReply(r->body).status <= st::kRegistered) ++ok;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), members * perMember);
    EXPECT_EQ(reportCount(a), members * perMember);
    // Every report was a new best (scores rise), decided once each.
    EXPECT_EQ(sql(a.database(), "SELECT COUNT(*) FROM reports WHERE status = 0")[0][0],
              std::to_string(members * perMember));
    auto ca = a.client(), cb = b.client();
    auto pa = ca.Get("/"), pb = cb.Get("/");
    ASSERT_TRUE(pa && pb);
    // Cuts each page at the start of its lists, so only the rankings and what follows them are
    // compared.
    auto lists = [](const std::string& page) {
        return page.substr(page.find("<div class=\"lists\">"));
    };
    EXPECT_EQ(lists(pa->body), lists(pb->body));
    // 507 is the highest score sent: 100 * 5 + 7.
    EXPECT_NE(pa->body.find(">507<"), std::string::npos);
}

TEST(ReportEndpoint, AcknowledgedReportsSurviveKill) {
    // kill9 ends the process but leaves its directory, where an SQLite database lives. This object
    // therefore has to outlast the second server, which opens the same database.
    auto s = std::make_unique<ServerProcess>();
    addMember(*s, "ann@example.org", "Ann", "secret1");
    const std::string db = s->database();
    std::atomic<int> acknowledged{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Distinct scores: a report sent twice is stored once.
            for (int i = 0; !stop; ++i) {
                // Thread 0 sends 0, 4, 8 and thread 1 sends 1, 5, 9, so no two threads ever send
                // the same score.
                auto r = postReport(*s, gameReport("ann@example.org", "secret1", i * 4 + t));
                // Counted only after the reply has been read, so the count never runs ahead of
                // what the server acknowledged. Having no reply at all ends the thread, while an
                // answered refusal does not.
                if (r && report::parseReply(r->body).status <= st::kRegistered)
                    ++acknowledged;
                else if (!r)
                    break;
            }
        });
    // Killed once a few reports are acknowledged, with more in flight; hashing is slow
    // under sanitizers on a small machine, so wait for the acknowledgements, not a time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (acknowledged < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s->kill9();
    stop = true;
    for (auto& t : threads) t.join();
    // Read after the joins, when no thread can raise it any more.
    const int counted = acknowledged.load();
    ASSERT_GT(counted, 0);
    ServerProcess again({}, db);
    const int stored = reportCount(again);
    // More may be stored than was counted: a report can be saved and its reply lost in the kill.
    // Fewer would mean an acknowledged report is gone.
    EXPECT_GE(stored, counted);
    // Nothing half-stored: every good report has its ticket, and the list entry agrees.
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM tokens WHERE kind = 'ticket'")[0][0],
              std::to_string(stored));
    // There is a single member, so the all-time list has one entry, and it must hold the highest
    // stored score.
    EXPECT_EQ(sql(db, "SELECT MAX(score) FROM reports")[0][0],
              sql(db, "SELECT score FROM best_scores WHERE period = 'all'")[0][0]);
}

}  // namespace
}  // namespace zorvik::server::test

namespace zorvik::server::test {
namespace {

// With no room in the hash queue, whatever needs a password hash is refused: the report with its
// own status, the sign-up with HTTP 503. addMember still works, because the admin command hashes
// in a process of its own.
TEST(ReportEndpoint, FullHashQueueRefusesAtOnce) {
    ServerProcess s({"--hash-queue", "0"});
    addMember(s, "ann@example.org", "Ann", "secret1");
    EXPECT_EQ(
        report::parseReply(postReport(s, gameReport("ann@example.org", "secret1", 5))->body).status,
        report::status::kUnavailable);
    Browser b(s);
    // Fetching the form first gives the browser its csrf token, so the post is refused for the
    // queue and not for a missing token.
    b.get("/signup");
    auto r = b.post("/signup", {{"login", "bob@example.org"},
                                {"name", "Bob"},
                                {"password", "secret1"},
                                {"password2", "secret1"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    // Only the member added at the start exists; the refused sign-up left nothing behind.
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM members")[0][0], "1");
    // Pages that need no hash are served as ever.
    EXPECT_EQ(s.client().Get("/")->status, 200);
}

TEST(ReportEndpoint, FlaggedByAdminLeavesTheLists) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    // Sent in rising order, so 900 is the member's best when it is flagged.
    for (int score : {300, 900}) postReport(s, gameReport("ann@example.org", "secret1", score));
    const std::string best = sql(s.database(), "SELECT id FROM reports WHERE score = 900")[0][0];
    // Flagging has to do more than drop the entry: the member's next best, 300, must move up in
    // its place.
    EXPECT_EQ(s.admin({"reports", "flag", best, "cheating"}), 0);
    EXPECT_EQ(sql(s.database(), "SELECT score FROM best_scores WHERE period = 'all'")[0][0], "300");
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM best_scores")[0][0],
              "2");  // all time and this week
    // Flagging a report that does not exist must fail with a non-zero exit status.
    EXPECT_NE(s.admin({"reports", "flag", "999999"}), 0);
}

}  // namespace
}  // namespace zorvik::server::test

namespace zorvik::server::test {
namespace {

// NUL, SQL and markup in every field, one at a time, in a report that is otherwise good:
// the status each earns. kOk is a stored report (new best or registered).
TEST(ReportEndpoint, HostileTextInEveryField) {
    // The table makes 57 requests, 19 fields by 3 payloads, so a limit of 1000 cannot be what
    // refuses one.
    ServerProcess s({"--login-failures", "1000"});
    addMember(s, "ann@example.org", "Ann", "secret1");
    const std::string good =
        report::encodeBody(gameReport("ann@example.org", "secret1", 10), kDefaultKey);
    // Stands for both accepted statuses and is therefore compared with "at most". All these
    // reports score 10, so the first accepted one is a new best and the later ones are only
    // registered.
    constexpr int kOk = st::kRegistered;
    constexpr int kBad = st::kMalformed;
    const std::string payloads[] = {std::string("a\0b", 3), "1'; DROP TABLE reports; --",
                                    "<script>alert(1)</script>"};
    struct Row {
        const char* field;
        int status[3];  // for the NUL, the SQL and the markup
    };
    // A NUL is malformed anywhere; numbers take no text; f2 goes unscrambled, so its
    // hostile forms fail the form's alphabet already.
    const Row rows[] = {
        {"f1", {kBad, st::kUnknownLogin, st::kUnknownLogin}},  // login
        {"f2", {kBad, kBad, kBad}},                            // game id
        {"f3", {kBad, kBad, kBad}},  // password: both longer than any password
        {"f4", {kBad, kBad, kBad}},  // score
        {"f5", {kBad, kBad, kBad}},
        {"f5b", {kBad, kBad, kBad}},
        {"f6", {kBad, kBad, kBad}},
        {"f7", {kBad, kOk, kOk}},  // system text: stored as sent
        {"f8", {kBad, kBad, kBad}},
        {"f9", {kBad, kBad, kBad}},
        {"fa", {kBad, st::kInconsistent, st::kInconsistent}},  // score and login again
        {"fb", {kBad, kBad, kBad}},
        {"fc", {kBad, kOk, kOk}},  // computer id
        {"fd", {kBad, kBad, kBad}},
        {"fe", {kBad, kBad, kBad}},
        {"ff", {kBad, kBad, kBad}},
        {"fg", {kBad, kOk, kOk}},
        {"fh", {kBad, kOk, kOk}},
        {"fi", {kBad, kOk, kOk}},
    };
    // Together with the name check in the loop, this ties the table to the protocol: a field
    // added, removed or moved there fails the test until the rows follow.
    ASSERT_EQ(std::size(rows), report::kFieldNames.size());
    int stored = 0;
    for (std::size_t f = 0; f < std::size(rows); ++f) {
        const Row& row = rows[f];
        ASSERT_EQ(report::kFieldNames[f], row.field);
        for (std::size_t p = 0; p < std::size(payloads); ++p) {
            const std::string field = row.field;
            const std::string& text = payloads[p];
            // f2 travels as plain text. The others are scrambled, so the payload reaches the
            // checks made on decoded values.
            const std::string value = field == "f2" ? text : scramble(text, kDefaultKey);
            const int expected = row.status[p];
            auto reply = send(s, withRaw(good, field, value));
            if (expected == kOk)
                EXPECT_LE(reply.status, kOk) << field << " " << p << ": " << reply.message;
            else
                EXPECT_EQ(reply.status, expected) << field << " " << p << ": " << reply.message;
            // Inconsistent reports are stored as well, though flagged. By the table that makes 12
            // rows: two each for f7, fa, fc, fg, fh and fi.
            if (expected == kOk || expected == st::kInconsistent) ++stored;
        }
    }
    EXPECT_EQ(reportCount(s), stored);
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM members")[0][0], "1");
    // Only the f7 row with markup changes the system text to this, so exactly one report holds it,
    // unescaped and unaltered.
    EXPECT_EQ(
        sql(s.database(),
            "SELECT COUNT(*) FROM reports WHERE system_text = '<script>alert(1)</script>'")[0][0],
        "1");
}

}  // namespace
}  // namespace zorvik::server::test
