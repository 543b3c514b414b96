// The account flows as an attacker meets them: limits that hold across servers and cannot
// lock the owner out, reset links checked before any hash and ended once one is used, tokens
// gone from the database once mailed, a report sent twice stored once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "report/protocol.h"
#include "report/reply.h"
#include "server_process.h"
#include "smtp_relay.h"

namespace zorvik::server::test {
namespace {
namespace st = report::status;
namespace fs = std::filesystem;

// A report as if sent from `address` through the trusted proxy on loopback.
int reportFrom(const ServerProcess& s, const std::string& address, const std::string& password,
               int score) {
    auto c = s.client();
    c.set_read_timeout(60, 0);
    auto r = c.Post(
        std::string(report::kReportPath), {{"X-Forwarded-For", address}},
        report::encodeBody(gameReport("ann@example.org", password, score), report::kDefaultKey),
        std::string(report::kContentType));
    return r ? report::parseReply(r->body).status : -1;
}

TEST(Limits, AStrangerCannotLockTheOwnerOut) {
    ServerProcess s({"--trusted-proxy", "127.0.0.1", "--login-failures", "5"});
    addMember(s, "ann@example.org", "Ann", "secret1");
    const std::string stranger = "203.0.113.7", owner = "198.51.100.2";
    std::map<int, int> seen;
    for (int i = 0; i < 12; ++i) ++seen[reportFrom(s, stranger, "guess" + std::to_string(i), 5)];
    EXPECT_EQ(seen[st::kWrongPassword], 5);
    EXPECT_EQ(seen[st::kTooManyAttempts], 7);
    // Even the right password waits from the stranger's address…
    EXPECT_EQ(reportFrom(s, stranger, "secret1", 6), st::kTooManyAttempts);
    // …while the owner, from their own, gets in.
    EXPECT_EQ(reportFrom(s, owner, "secret1", 7), st::kNewBest);
}

// One burst of wrong passwords shared between two servers on one database: all of them are
// counted before any is checked, so the limit holds in total.
TEST(Limits, ABurstAcrossTwoServersStaysWithinTheLimit) {
    ServerProcess a({"--login-failures", "10", "--http-threads", "64"});
    ServerProcess b({"--login-failures", "10", "--http-threads", "64"}, a.database());
    addMember(a, "ann@example.org", "Ann", "secret1");
    std::mutex m;
    std::map<int, int> seen;
    std::vector<std::thread> burst;
    for (int i = 0; i < 100; ++i)
        burst.emplace_back([&, i] {
            // A connection closed before its answer is tried again: it was not answered.
            int status = -1;
            for (int tries = 0; tries < 20 && status == -1; ++tries)
                status = reportFrom(i % 2 ? a : b, "127.0.0.1", "wrong" + std::to_string(i), 1);
            std::lock_guard lock(m);
            ++seen[status];
        });
    for (auto& t : burst) t.join();
    EXPECT_LE(seen[st::kWrongPassword], 10);
    EXPECT_GE(seen[st::kWrongPassword], 1);
    EXPECT_EQ(seen[st::kWrongPassword] + seen[st::kTooManyAttempts] + seen[st::kUnavailable], 100)
        << "every request answered with one of the three; others: " << [&] {
               std::string o;
               for (auto [k, v] : seen) o += std::to_string(k) + "x" + std::to_string(v) + " ";
               return o;
           }();
}

// Made-up reset tokens cost a lookup, not a hash: the honest reports meanwhile are served.
TEST(Limits, AResetFloodLeavesReportsAlone) {
    ServerProcess s({"--hash-threads", "1", "--hash-queue", "2", "--http-threads", "64"});
    addMember(s, "ann@example.org", "Ann", "secret1");
    std::atomic<int> floodAnswers{0}, floodNotValid{0};
    std::vector<std::thread> flood;
    for (int t = 0; t < 10; ++t)
        flood.emplace_back([&, t] {
            Browser b(s);
            b.get("/reset?token=x");
            for (int i = 0; i < 7; ++i) {
                auto r = b.post("/reset", {{"token", "made-up-" + std::to_string(t * 7 + i)},
                                           {"password", "newpass1"},
                                           {"password2", "newpass1"}});
                if (!r) continue;
                ++floodAnswers;
                if (r->status == 400) ++floodNotValid;
            }
        });
    std::map<int, int> honest;
    for (int i = 0; i < 6; ++i) ++honest[reportFrom(s, "127.0.0.1", "secret1", 100 + i)];
    for (auto& t : flood) t.join();
    EXPECT_EQ(floodAnswers.load(), 70);
    EXPECT_EQ(floodNotValid.load(), 70);
    EXPECT_EQ(honest[st::kNewBest], 6) << "status 8 would mean the flood filled the hash queue";
}

// The forms that hash for visitors without an account share a per-address budget.
TEST(Limits, HashingFormsHaveTheirOwnPerAddressLimit) {
    ServerProcess s({"--hashes-per-minute", "3", "--send-game-limit", "100"});
    Browser b(s);
    std::vector<int> statuses;
    for (const char* login : {"p0@example.org", "p1@example.org", "p2@example.org"})
        statuses.push_back(signUp(b, login, "P")->status);
    b.get("/user/default.asp");
    statuses.push_back(
        b.post("/login", {{"login", "p0@example.org"}, {"password", "secret1"}})->status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429}));
}

TEST(Secrets, AUsedResetLinkEndsTheOthers) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    Browser b(s);
    b.get("/getpass.asp");
    std::vector<std::string> links;
    for (int i = 0; i < 2; ++i) {
        const int before = std::stoi(sql(s.database(), "SELECT COUNT(*) FROM outbox")[0][0]);
        b.post("/getpass.asp", {{"mail", "ann@example.org"}});
        for (int w = 0; w < 12000; ++w) {  // two minutes at most: a loaded machine
            if (std::stoi(sql(s.database(), "SELECT COUNT(*) FROM outbox")[0][0]) > before) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        links.push_back(newestMailLink(s, "/reset"));
        ASSERT_TRUE(links.back().starts_with("/reset?token=")) << links.back();
    }
    ASSERT_NE(links[0], links[1]);
    auto use = [&](const std::string& link) {
        b.get(link);
        auto r = b.post("/reset", {{"token", link.substr(link.find('=') + 1)},
                                   {"password", "newpass1"},
                                   {"password2", "newpass1"}});
        return r ? r->status : -1;
    };
    EXPECT_EQ(use(links[1]), 200);
    EXPECT_EQ(use(links[0]), 400) << "the older link died with the newer one's use";
    EXPECT_EQ(use(links[1]), 400) << "and the used one works once";
}

// Every text of every table, for looking for a secret in it.
std::string everything(const std::string& database) {
    std::string all;
    for (const char* table :
         {"members", "tokens", "reports", "best_scores", "outbox", "attempts", "health_probe"})
        for (const auto& row : sql(database, std::string("SELECT * FROM ") + table))
            for (const auto& v : row) all += v + "\n";
    return all;
}

TEST(Secrets, TokensAreGoneFromTheDatabaseOnceMailed) {
    if (!haveAiosmtpd())
        GTEST_SKIP() << "python3-aiosmtpd not installed (scripts/bootstrap installs it)";
    const fs::path dir = fs::temp_directory_path() / ("zorvik-secrets-" + std::to_string(getpid()));
    fs::create_directories(dir);
    SmtpServer smtp(dir);
    ASSERT_TRUE(listening(smtp.port));
    ServerProcess s({"--smtp-url", "smtp://127.0.0.1:" + std::to_string(smtp.port)});
    Browser b(s);
    signUp(b, "ann@example.org", "Ann");
    b.get("/getpass.asp");
    b.post("/getpass.asp", {{"mail", "ann@example.org"}});
    // Both mails delivered (the second is written just after its page answered).
    std::string got;
    for (int i = 0; i < 4800; ++i) {  // two minutes at most: a loaded machine
        got = smtp.received();
        const auto unsent = sql(s.database(), "SELECT COUNT(*) FROM outbox WHERE sent_at IS NULL");
        const auto all = sql(s.database(), "SELECT COUNT(*) FROM outbox");
        if (got.find("/reset?token=") != std::string::npos && unsent[0][0] == "0" &&
            all[0][0] == "2")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::set<std::string> tokens;
    for (std::size_t p = 0; (p = got.find("?token=", p)) != std::string::npos;) {
        p += 7;
        tokens.insert(got.substr(p, 43));
    }
    ASSERT_EQ(tokens.size(), 2u) << got;
    const std::string stored = everything(s.database());
    for (const auto& t : tokens) EXPECT_EQ(stored.find(t), std::string::npos) << t;
    // The links in the mails still work.
    const std::size_t at = got.find("/confirm?token=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(b.get(got.substr(at, 15 + 43))->status, 200);
    fs::remove_all(dir);
}

TEST(Reports, TheSameReportTwiceIsStoredAndRankedOnce) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    const std::string body =
        report::encodeBody(gameReport("ann@example.org", "secret1", 500), report::kDefaultKey);
    const auto first = report::parseReply(postReport(s, body)->body);
    const auto again = report::parseReply(postReport(s, body)->body);
    EXPECT_EQ(first.status, st::kNewBest);
    EXPECT_EQ(again.status, st::kNewBest) << "answered as the first one was";
    EXPECT_FALSE(first.ticket.empty());
    EXPECT_TRUE(again.ticket.empty()) << "a replay opens no new session";
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM reports")[0][0], "1");
    // Another score from the same computer is a new report.
    EXPECT_EQ(report::parseReply(postReport(s, gameReport("ann@example.org", "secret1", 400))->body)
                  .status,
              st::kRegistered);
    EXPECT_EQ(sql(s.database(), "SELECT COUNT(*) FROM reports")[0][0], "2");
}

}  // namespace
}  // namespace zorvik::server::test
