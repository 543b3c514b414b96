// The HTTP layer under attack, against the real server process: each attack is answered as
// the limits say, and honest requests go on being served.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "raw_http.h"
#include "report/protocol.h"
#include "report/reply.h"
#include "server_process.h"

namespace zorvik::server::test {
namespace {

using namespace std::chrono_literals;

// A complete request that does not ask for the connection to be closed, so it can be sent again
// and again on one connection and used to check that a connection was admitted.
const std::string kGet = "GET /robots.txt HTTP/1.1\r\nHost: x\r\n\r\n";

// A gauge of /metrics, or -1.
long gauge(const ServerProcess& s, const std::string& name) {
    auto r = s.client().Get("/metrics");
    if (!r) return -1;
    std::smatch m;
    // The line break before the name and the space after it make the match a whole name at the
    // start of a line. The "# HELP" and "# TYPE" lines, where the name comes later, do not match,
    // nor does a longer name that begins the same.
    const std::regex re("\n" + name + " ([0-9]+)");
    return std::regex_search(r->body, m, re) ? std::stol(m[1]) : -1;
}

// Waits (generously) for a condition the server reaches on its own.
template <class F>
bool eventually(F&& f, std::chrono::seconds within = 240s) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        if (f()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last look after the deadline, so that a condition that came true during the last sleep,
    // or while a slow check ran, still counts.
    return f();
}

TEST(HttpLimits, TrickledHeadsAndBodiesAreCut) {
    ServerProcess s;  // read time-out 2 s: the head, then the body, each within it
    struct Case {
        const char* what;
        std::string start;
    };
    // The chunked case opens a chunk of hex 1000, or 4096 bytes. At one byte for each step it
    // would take minutes to fill, so like the others it never becomes a complete request by
    // itself.
    const Case cases[] = {
        {"head a byte at a time", "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: "},
        {"body a byte at a time",
         "POST /r0005.asp HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n"},
        {"chunked body a byte at a time",
         "POST /r0005.asp HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n1000\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < 16; ++i) {
            slow.push_back(std::make_unique<RawConnection>(s.port()));
            slow.back()->send(c.start);
        }
        // Each keeps sending well within any idle time-out; only an absolute deadline ends
        // them. 600 bytes at 100 ms: a minute.
        int cut = 0;
        for (int step = 0; step < 600 && cut < 16; ++step) {
            // The count starts again at each step, because connections already closed are counted
            // anew. It reaches 16 only when all of them are found closed in the same pass, and
            // that ends the loop early.
            cut = 0;
            // Either sign will do: the send fails, or the server has closed its end. The 0 asks
            // without waiting, so one open connection does not slow the pace of the others.
            for (auto& conn : slow)
                if (!conn->send("a") || conn->closedWithin(0)) ++cut;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(cut, 16) << c.what;
        // Meanwhile, and after, honest requests are served.
        EXPECT_EQ(s.client().Get("/")->status, 200) << c.what;
    }
}

TEST(HttpLimits, OversizedHeadsAndBodiesAreRefusedInBoundedMemory) {
    ServerProcess s;
    ASSERT_EQ(s.client().Get("/")->status, 200);
    // Measured after a first request has been served, so that what the server sets up once is not
    // counted as growth.
    const long idle = residentKiB(s.pid());
    std::atomic<long> peak{idle};
    std::atomic<bool> done{false};
    // Samples the server's memory every 5 ms while the cases run. Only this thread writes the
    // peak, so a load followed by a store is enough. Until it is joined the test uses EXPECT and
    // not ASSERT, because an early return would destroy a running thread and end the whole test
    // program.
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), residentKiB(s.pid()));
            std::this_thread::sleep_for(5ms);
        }
    });
    const std::string line = "X-Filler: 0123456789\r\n";
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += line;  // 44 KB a send
    std::string chunk = "10000\r\n" + std::string(0x10000, 'A') + "\r\n";
    struct Case {
        const char* what;
        std::string head;
        const std::string* repeat;
        int repeats;
        int status;  // the refusal, when the server gets it out before closing
    };
    // The header case sends 500 times 2000 lines, a million in all. The body cases send 3200
    // chunks of 65536 bytes, or 209715200 bytes, the very number declared in the third case. There
    // the chunk serves as plain filler and its size line has no meaning.
    const Case cases[] = {
        {"a million header lines", "GET / HTTP/1.1\r\nHost: x\r\n", &lines, 500, 431},
        {"a 200 MB chunked body",
         "POST /r0005.asp HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n",
         &chunk, 3200, 413},
        {"a 200 MB declared body",
         "POST /r0005.asp HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 209715200\r\n\r\n",
         &chunk, 3200, 413},
    };
    for (const auto& c : cases) {
        std::vector<std::thread> attackers;
        std::atomic<int> refused{0};
        attackers.reserve(4);
        for (int a = 0; a < 4; ++a)
            attackers.emplace_back([&] {
                RawConnection conn(s.port());
                bool sent = conn.send(c.head);
                // Sending stops at the first failure, which means that the server has closed the
                // connection. Had every repeat been taken, sent would still be true and the client
                // would not count as refused, even if a 413 came back.
                for (int i = 0; sent && i < c.repeats; ++i) sent = conn.send(*c.repeat);
                const std::string reply = conn.readReply(30);
                // Cut off before it was all taken; a refusal, when it arrives, says why.
                if (!sent && (reply.empty() || statusOf(reply) == c.status)) ++refused;
            });
        for (auto& t : attackers) t.join();
        EXPECT_EQ(refused.load(), 4) << c.what;
    }
    // Header lines that fit in bytes but not in number.
    RawConnection many(s.port());
    // Lines A0 to A149 come to 1240 bytes, far from any limit on size, so only their number can
    // bring the 431.
    std::string head = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 150; ++i) {
        head += 'A';
        head += std::to_string(i);
        head += ": b\r\n";
    }
    many.send(head + "\r\n");
    EXPECT_EQ(statusOf(many.readReply()), 431);
    // Must be set before the join, as the watching thread runs until it sees it.
    done = true;
    watch.join();
    // The bound is 100 MiB for four clients at a time. Holding just one of the 200 MB bodies would
    // go past it, so the server has to drop what it reads.
    EXPECT_LT(peak.load() - idle, 100 * 1024) << "KiB above idle";
    EXPECT_EQ(s.client().Get("/")->status, 200);
}

TEST(HttpLimits, MalformedRequestsAreRefused) {
    ServerProcess s;
    const std::string report = "POST /r0005.asp HTTP/1.1\r\nHost: x\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    // The request with a NUL gives its length, 35 bytes, because a plain literal would end at the
    // NUL. A request with both framings, or with two lengths that differ, has no single end, and
    // guessing one could take the rest for another request. A coding the server does not know is
    // 501, not 400.
    const Case cases[] = {
        {"length and chunked both",
         report + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"two lengths", report + "Content-Length: 4\r\nContent-Length: 5\r\n\r\nabcd", 400},
        {"a coding other than chunked", report + "Transfer-Encoding: gzip\r\n\r\n", 501},
        {"a broken chunk", report + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"a broken method", "G@T / HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"NUL in a header", std::string("GET / HTTP/1.1\r\nHost: x\r\nX: a\0b\r\n\r\n", 35), 400},
        {"a broken escape in the path", "GET /%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"a target of 20 KB", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", 431},
        {"bare line feeds", "GET / HTTP/1.1\nHost: x\n\n", 400},
        {"another protocol", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        RawConnection conn(s.port());
        conn.send(c.bytes);
        const std::string reply = conn.readReply();
        EXPECT_EQ(statusOf(reply), c.status) << c.what;
        // The refusals come from the HTTP layer itself, before a page is chosen, and must carry
        // the security headers all the same.
        EXPECT_EQ(headerOf(reply, "X-Frame-Options"), "DENY") << c.what;
        // After a malformed request it is not known where the next would begin, so the connection
        // cannot be used again.
        EXPECT_TRUE(conn.closedWithin(30)) << c.what << ": the connection ends after it";
    }
    EXPECT_EQ(s.client().Get("/")->status, 200);
}

TEST(HttpLimits, IdleAndSlowConnectionsLeaveRoomForHonestOnes) {
    const long files = raiseOpenFiles();
    // The held connections take open files in this process too, so 200 are left for everything
    // else. With a limit of 1024 it holds 824, and with 4096 it holds the full 900.
    const int idle = static_cast<int>(std::min<long>(900, files - 200));
    // All connections here come from the loopback address, so the limit per address is raised out
    // of the way; the test is about their total.
    ServerProcess s({"--connections-per-address", "5000"});
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < idle; ++i) {
        held.push_back(std::make_unique<RawConnection>(s.port()));
        if (i % 10 == 0) held.back()->send("GET / HTTP/1.1\r\nHo");  // and some mid-head
    }
    // Waits until the server has accepted all of them, or the requests below would prove little.
    // The request for the metrics is a connection as well, so the number may be higher than idle.
    EXPECT_TRUE(eventually([&] { return gauge(s, "zorvik_http_connections") >= idle; }));
    for (int i = 0; i < 5; ++i) {
        auto r = s.client().Get("/");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
}

TEST(HttpLimits, ConnectionsPerAddress) {
    ServerProcess s({"--connections-per-address", "3"});
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(s.port()));
        held.back()->send(kGet);
        // Reading the reply before the next connection opens makes sure that this one has its
        // place. Otherwise the fourth could come before one of the three and be admitted.
        EXPECT_EQ(statusOf(held.back()->readReply()), 200);  // each admitted and kept open
    }
    RawConnection fourth(s.port());
    const std::string refused = fourth.readReply();
    // The fourth sends nothing, so it is refused for its number alone. The 503 may be lost when
    // the server closes at once, so an empty reply is accepted too.
    EXPECT_TRUE(refused.empty() || statusOf(refused) == 503) << refused;
    EXPECT_TRUE(fourth.closedWithin(30));
    held.pop_back();
    // The server notices the closed connection a little later, hence the polling. Each try opens a
    // connection and closes it when the lambda returns, so a refused one does not take up the free
    // place.
    EXPECT_TRUE(eventually([&] {
        RawConnection again(s.port());
        return again.send(kGet) && statusOf(again.readReply()) == 200;
    }));
}

TEST(HttpLimits, FullWorkerPoolAnswersAtOnce) {
    // Four workers and no queue, taken by four sign-ups that hash slowly on two hash threads.
    // The checks count only while the pool is still full when they are done; on a machine
    // that hashes faster than that, the round is tried again with harder hashes.
    for (int ops = 100;; ops *= 4) {
        // The rounds run with 100, 400, 1600 and 6400. The next value would be 25600, and there
        // the test gives up instead of going on for ever.
        ASSERT_LE(ops, 6400) << "the workers never stayed taken through the checks";
        ServerProcess s({"--http-threads", "4", "--http-queue", "0", "--hash-threads", "2",
                         "--argon-ops", std::to_string(ops), "--argon-mem-kib", "32768",
                         "--send-game-limit", "100"});
        addMember(s, "ann@example.org", "Ann", "secret1");
        std::vector<std::unique_ptr<Browser>> browsers;
        for (int i = 0; i < 4; ++i) {
            browsers.push_back(std::make_unique<Browser>(s));
            browsers.back()->readSeconds = 600;  // the sign-ups wait as long as hashes take
            // The forms are fetched before the first sign-up is sent. The page needs a worker
            // itself, so later it would be answered with 503.
            browsers.back()->get("/signup");
        }
        std::vector<int> statuses(4, 0);
        std::vector<std::thread> signups;
        signups.reserve(4);
        for (int i = 0; i < 4; ++i)
            signups.emplace_back([&, i] {
                const std::string n = std::to_string(i);
                auto r = browsers[static_cast<std::size_t>(i)]->post(
                    "/signup", {{"login", std::string("p").append(n).append("@example.org")},
                                {"name", std::string("P").append(n)},
                                {"password", "secret1"},
                                {"password2", "secret1"}});
                statuses[static_cast<std::size_t>(i)] = r ? r->status : -1;
            });
        // A failed ASSERT returns from the test at once, and destroying a thread that was not
        // joined ends the program. This object is declared after the threads, the browsers and the
        // statuses, so it is destroyed first and joins while they still exist.
        struct Joiner {
            std::vector<std::thread>& threads;
            ~Joiner() {
                for (auto& t : threads)
                    if (t.joinable()) t.join();
            }
        } joiner{signups};
        // The metrics are answered without a worker, so the gauge can be read even while all four
        // are taken.
        ASSERT_TRUE(eventually([&] { return gauge(s, "zorvik_http_workers_busy") >= 4; }));
        // Answered without waiting for a worker: a busy page and the report's "unavailable".
        auto page = s.client().Get("/signup");
        auto report = postReport(s, gameReport("ann@example.org", "secret1", 5));
        auto health = s.client().Get("/healthz");
        // The metrics and the files never need a worker.
        auto style = s.client().Get("/style.css");
        // Read after the requests above, not before. If the pool is still full now, those answers
        // were given while it was full.
        const bool stillFull = gauge(s, "zorvik_http_workers_busy") >= 4;
        for (auto& t : signups) t.join();
        EXPECT_EQ(statuses, std::vector<int>(4, 200));
        ASSERT_TRUE(style);
        EXPECT_EQ(style->status, 200);
        // The next round starts a new server, as s lives inside the loop. The sign-ups must
        // succeed and the style sheet must be served in any round, so both are checked before this
        // line.
        if (!stillFull) continue;
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 503);
        ASSERT_TRUE(report);
        EXPECT_EQ(report::parseReply(report->body).status, report::status::kUnavailable);
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 503);
        EXPECT_NE(health->body.find("http_workers"), std::string::npos);
        EXPECT_EQ(s.client().Get("/signup")->status, 200);
        return;
    }
}

// A database connection that does not come free in time is "busy" as well: 503 for a page,
// status 8 for a report, never an internal error.
TEST(HttpLimits, NoFreeDatabaseConnectionAnswersBusy) {
    for (int round = 0;; ++round) {
        ASSERT_LT(round, 5) << "the held request never stayed on its connection";
        // One connection for the whole server, and 200 ms to wait for it. A single request that
        // holds it is enough to make the others run out of time.
        ServerProcess s({"--db-pool", "1", "--db-lease-wait-ms", "200"});
        addMember(s, "ann@example.org", "Ann", "secret1");
        // Another client holds the write lock on the tokens: redeeming a ticket then waits
        // for it on the server's only connection.
        sqlite3* lite = nullptr;
        PGconn* pg = nullptr;
        if (usingPostgres()) {
            pg = PQconnectdb(s.database().c_str());
            PQclear(PQexec(pg, "BEGIN; LOCK TABLE tokens IN EXCLUSIVE MODE"));
        } else {
            ASSERT_EQ(sqlite3_open(s.database().c_str(), &lite), SQLITE_OK);
            // IMMEDIATE takes SQLite's write lock now and not at the first write, so the lock is
            // held before the request below is sent.
            ASSERT_EQ(sqlite3_exec(lite, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        std::atomic<bool> heldDone{false};
        std::thread held([&] {
            s.client(600).Get("/user/default.asp?ticket=x&loginname=a&computerid=b");
            heldDone = true;
        });
        // Ends as soon as the connection is taken, or when the request has finished early. In that
        // case waiting longer would be useless and the round is tried again.
        const bool leased =
            eventually([&] { return gauge(s, "zorvik_db_connections_in_use") >= 1 || heldDone; });
        httplib::Headers member = {{"Cookie", "zs=some-session-token"}};
        auto page = s.client().Get("/user/default.asp", member);
        auto report = postReport(s, gameReport("ann@example.org", "secret1", 5));
        // Must be read before the lock is released. After that the held request can finish, and it
        // would no longer be known whether it kept the connection through both checks.
        const bool stillHeld = !heldDone;
        // The lock goes before the join, because the held request waits for it. The ASSERT on
        // leased comes after the join for a like reason: returning with the thread still running
        // would end the program.
        if (pg) {
            PQclear(PQexec(pg, "ROLLBACK"));
            PQfinish(pg);
        } else {
            sqlite3_exec(lite, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(lite);
        }
        held.join();
        ASSERT_TRUE(leased);
        if (!stillHeld) continue;
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 503);
        EXPECT_NE(page->body.find("busy"), std::string::npos);
        ASSERT_TRUE(report);
        EXPECT_EQ(report::parseReply(report->body).status, report::status::kUnavailable);
        // Free again: served.
        EXPECT_EQ(s.client().Get("/user/default.asp", member)->status, 200);
        return;
    }
}

TEST(HttpLimits, KeepAliveServesThousandsOnOneConnection) {
    ServerProcess s;
    RawConnection conn(s.port());
    int ok = 0;
    for (int batch = 0; batch < 30; ++batch) {
        std::string pipelined;
        for (int i = 0; i < 100; ++i) pipelined += kGet;
        // A hundred requests go out before one reply is read, thirty times over. The server must
        // take them one by one from what it has read and answer in order, without losing those
        // that arrived together.
        ASSERT_TRUE(conn.send(pipelined));
        for (int i = 0; i < 100; ++i) {
            const std::string reply = conn.readReply();
            // A reply that announces "close" is not counted, even with status 200, so the total of
            // 3000 also shows that the server never meant to end the connection.
            if (statusOf(reply) == 200 && headerOf(reply, "Connection") != "close") ++ok;
        }
    }
    EXPECT_EQ(ok, 3000);
    // HEAD: the length of the answer, no body.
    ASSERT_TRUE(conn.send("HEAD /robots.txt HTTP/1.1\r\nHost: x\r\n\r\n" + kGet));
    const std::string head = conn.readReply(30, true);
    EXPECT_EQ(statusOf(head), 200);
    EXPECT_NE(headerOf(head, "Content-Length"), "0");
    EXPECT_EQ(statusOf(conn.readReply()), 200);
}

TEST(HttpLimits, GracefulStopAnswersOrRefusesEveryReport) {
    auto s = std::make_unique<ServerProcess>();
    // A member per client, so that the clients do not wait on each other's rows.
    const int clients = 8;
    auto loginOf = [](int t) {
        return std::string("p").append(std::to_string(t)).append("@x.org");
    };
    for (int t = 0; t < clients; ++t) addMember(*s, loginOf(t), loginOf(t).substr(0, 2), "secret1");
    const std::string db = s->database();
    // The score is shared, and the atomic increment gives each report a number of its own,
    // whichever client sends it.
    std::atomic<int> acknowledged{0}, refusedInWords{0}, score{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    threads.reserve(clients);
    // Sets stop before it joins, as the clients loop until they see it. When an ASSERT below
    // returns early, this is what ends them.
    struct Joiner {
        std::atomic<bool>& stop;
        std::vector<std::thread>& threads;
        ~Joiner() {
            stop = true;
            for (auto& t : threads)
                if (t.joinable()) t.join();
        }
    } joiner{stop, threads};
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&, t] {
            const std::string login = loginOf(t);
            auto c = s->client();
            while (!stop) {
                auto r = c.Post(
                    std::string(report::kReportPath),
                    report::encodeBody(gameReport(login, "secret1", ++score), report::kDefaultKey),
                    std::string(report::kContentType));
                if (!r) {
                    // Refused: the server has stopped accepting; a new try says the same.
                    if (!c.Get("/healthz")) break;
                    continue;
                }
                // Taken (0, 1) or refused in words (8: busy, or a conflict of the database's).
                const auto reply = report::parseReply(r->body);
                if (reply.status <= report::status::kRegistered)
                    ++acknowledged;
                else if (reply.status == report::status::kUnavailable)
                    ++refusedInWords;
                else
                    ADD_FAILURE() << r->body;
            }
        });
    // Waits until reports are really being taken, so that the stop falls among requests under way
    // and not before the first one.
    ASSERT_TRUE(eventually([&] { return acknowledged >= clients; }))
        << acknowledged << " acknowledged, " << refusedInWords << " refused";
    // The clients are still sending at this moment, which is the point of the test. Exit status 0
    // shows an orderly end.
    EXPECT_EQ(s->terminate(), 0);
    stop = true;
    for (auto& t : threads) t.join();
    // Every report the server took was answered; none it did not answer is stored.
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM reports")[0][0], std::to_string(acknowledged));
    // Each report taken leaves one ticket, so a report and its ticket must have been stored
    // together or not at all.
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM tokens WHERE kind = 'ticket'")[0][0],
              std::to_string(acknowledged));
    EXPECT_NE(s->log().find("\"event\":\"stopped\""), std::string::npos);
}

// Runs the server to its end with `args`; its exit status and stderr.
int runToEnd(std::vector<std::string> args, std::string& err, const std::string& dir) {
    args.insert(args.begin(), ZORVIK_SERVER_BIN);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers lead into the strings of args, so args must not change from here until the
    // process is started. The list ends with a null pointer, as posix_spawn requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = dir + "/second.err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptor 2 is stderr. It goes to a file and not to a pipe, so the child cannot block on
    // output that nobody reads while this function waits.
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    // With WNOHANG, waitpid gives 0 as long as the child runs. 6000 rounds of 10 ms are about a
    // minute.
    for (int i = 0; i < 6000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(10ms);
    // If the loop has already collected the child, this call gives -1 and leaves the status alone.
    // It gives 0 only for a child that is still running, which is then killed and collected, so
    // that no process is left behind.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::ifstream in(errPath);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    // A child ended by a signal, also by the kill above, has no exit status and gives -1, which
    // differs from the 1 that the server exits with when the port is taken.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HttpLimits, BusyPortStopsTheSecondServer) {
    ServerProcess first;
    const std::string address = "127.0.0.1:" + std::to_string(first.port());
    std::string err;
    // The second server gets the address of the first but a database of its own. The exact message
    // below then shows that it was the port that stopped it.
    const int code = runToEnd({"--listen", address, "--data-dir", first.dir().string(),
                               "--database", freshDatabase(first.dir())},
                              err, first.dir().string());
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("cannot listen on " + address + ": Address already in use"),
              std::string::npos)
        << err;
    // The second server must not have announced itself before it failed. The words "cannot listen
    // on" do not contain "listening", so the expected message does not disturb this check.
    EXPECT_EQ(err.find("listening"), std::string::npos) << err;
    EXPECT_EQ(first.client().Get("/")->status, 200);
}

}  // namespace
}  // namespace zorvik::server::test
