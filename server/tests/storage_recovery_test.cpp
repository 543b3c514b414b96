// The database layer under pressure: a pool that cannot deadlock, answers busy in time and
// makes broken connections again, on SQLite in-process and on a PostgreSQL that is stopped
// and started while the server runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "report/protocol.h"
#include "report/reply.h"
#include "server_process.h"
#include "storage/database.h"

namespace zorvik::server::test {
namespace {
namespace fs = std::filesystem;
namespace st = report::status;

struct TempDir {
    fs::path path = fs::temp_directory_path() /
                    ("zorvik-pool-" + std::to_string(::getpid()) + "-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TEST(Pool, OneLeasePerThreadAndABoundedWait) {
    TempDir dir;
    auto db = Database::open((dir.path / "pool.db").string(), 1, 50);
    {
        Lease held = db->lease();
        // A second lease on the same thread would wait for itself: refused at once.
        EXPECT_THROW(db->lease(), std::logic_error);
        // Another thread waits its 50 ms, then hears "busy".
        bool busy = false;
        std::thread([&] {
            try {
                db->lease();
            } catch (const DatabaseBusy&) {
                busy = true;
            }
        }).join();
        EXPECT_TRUE(busy);
    }
    EXPECT_EQ(db->counters().leaseTimeouts, 1u);
    // Once it is back, the next one gets it.
    EXPECT_NO_THROW(db->lease()->query("SELECT 1"));
}

std::string ticketOf(const httplib::Result& r) {
    const std::string body = r ? r->body : "";
    return report::parseReply(body).ticket;
}

// One member redeeming many tickets at once used to take every connection and then wait for
// one more in each request, for good.
TEST(Pool, SimultaneousTicketRedemptionsOnASmallPool) {
    ServerProcess s({"--db-pool", "2", "--http-threads", "40"});
    addMember(s, "ann@example.org", "Ann", "secret1");
    std::vector<std::string> tickets;
    for (int i = 0; i < 36; ++i) {
        const std::string t = ticketOf(postReport(s, gameReport("ann@example.org", "secret1", i)));
        ASSERT_FALSE(t.empty());
        tickets.push_back(t);
    }
    std::atomic<int> sessions{0}, answered{0};
    std::vector<std::thread> threads;
    for (const auto& t : tickets)
        threads.emplace_back([&, t] {
            auto c = s.client();
            c.set_read_timeout(60, 0);
            auto r = c.Get("/user/default.asp?ticket=" + t +
                           "&loginname=ann@example.org&computerid=" + kComputerId);
            if (!r) return;
            ++answered;
            bool session = false;
            for (auto [it, end] = r->headers.equal_range("Set-Cookie"); it != end; ++it)
                session = session || it->second.starts_with("zs=");
            if (r->status == 303 && session) ++sessions;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(answered.load(), 36);
    // Each ticket opened a session, or (pool busy past its wait) was refused cleanly.
    EXPECT_GT(sessions.load(), 0);
    auto health = s.client().Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200) << health->body;
}

// /healthz says what it checked and why it is not ok.
TEST(Health, SaysWhatFails) {
    ServerProcess ok;
    ServerProcess noQueue({"--hash-queue", "0"});
    ServerProcess noWrite;
    // The database refuses writes (as a full disk would) but still answers reads.
    if (usingPostgres()) {
        sql(noWrite.database(),
            "CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no room "
            "left (test)'; END $$ LANGUAGE plpgsql; CREATE TRIGGER refuse BEFORE INSERT OR "
            "UPDATE ON health_probe FOR EACH ROW EXECUTE FUNCTION refuse()");
    } else {
        for (const char* when : {"INSERT", "UPDATE"})
            sql(noWrite.database(), std::string("CREATE TRIGGER refuse_") + when + " BEFORE " +
                                        when +
                                        " ON health_probe BEGIN SELECT RAISE(FAIL, 'no room "
                                        "left (test)'); END");
        sql(noWrite.database(), "DELETE FROM health_probe");
    }
    struct Case {
        const ServerProcess& server;
        int status;
        std::string text;
    } cases[] = {
        {ok, 200, "ok"},
        {noQueue, 503, "hash_queue: full"},
        {noWrite, 503, "database_write: "},
    };
    for (const auto& c : cases) {
        auto r = c.server.client().Get("/healthz");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        EXPECT_NE(r->body.find(c.text), std::string::npos) << r->body;
    }
    EXPECT_NE(noWrite.client().Get("/healthz")->body.find("no room left (test)"),
              std::string::npos);
}

// A throwaway cluster of this test's own, so that stopping it disturbs no other test.
struct OwnCluster {
    fs::path dir = fs::temp_directory_path() / ("zorvik-pg-own-" + std::to_string(::getpid()));
    int started = -1;
    OwnCluster() { started = run("start"); }
    ~OwnCluster() {
        run("stop");
        std::error_code ec;
        fs::remove(dir.string() + ".log", ec);
    }
    int run(const std::string& what) const {
        const std::string cmd = std::string(ZORVIK_PG_CLUSTER_SH) + " " + what + " " +
                                dir.string() + " >" + dir.string() + ".log 2>&1";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string url() const {
        std::ifstream in(dir / "url");
        std::string u;
        in >> u;
        return u;
    }
};

TEST(Postgres, StoppedAndStartedUnderLoad) {
    if (usingPostgres()) GTEST_SKIP() << "runs once, in the SQLite pass, on a cluster of its own";
    OwnCluster pg;
    if (pg.started == 77) GTEST_SKIP() << "PostgreSQL server programs not installed";
    ASSERT_EQ(pg.started, 0);
    ServerProcess s({}, pg.url());
    addMember(s, "ann@example.org", "Ann", "secret1");
    std::atomic<bool> stop{false};
    std::atomic<int> score{0}, good{0}, refused{0};
    std::vector<std::thread> load;
    for (int t = 0; t < 4; ++t)
        load.emplace_back([&] {
            while (!stop) {
                auto r = postReport(s, gameReport("ann@example.org", "secret1", ++score));
                const int status = r ? report::parseReply(r->body).status : -1;
                if (status == st::kNewBest || status == st::kRegistered)
                    ++good;
                else
                    ++refused;
                auto page = s.client().Get("/");
                (void)page;
            }
        });
    // Wait for the load to be under way, then take the database away and bring it back.
    for (int i = 0; i < 12000 && good < 8; ++i)  // two minutes: hashing is slow under ASan
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(good.load(), 8);
    ASSERT_EQ(pg.run("pause"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(pg.run("resume"), 0);
    const auto back = std::chrono::steady_clock::now();
    // The server comes back by itself: wait for an acknowledged report, generously.
    const int before = good.load();
    while (good.load() <= before + 4 &&
           std::chrono::steady_clock::now() - back < std::chrono::seconds(240))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count();
    stop = true;
    for (auto& t : load) t.join();
    EXPECT_GT(good.load(), before + 4) << "no report acknowledged after the restart";
    std::printf("served again %.3f s after PostgreSQL was back (%d refused meanwhile)\n", seconds,
                refused.load());
    EXPECT_EQ(s.client().Get("/")->status, 200);
    auto health = s.client().Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200) << health->body;
    // What went wrong was logged in the database's own words, not as an empty text.
    const std::string log = s.log();
    if (refused.load() > 0) {
        EXPECT_EQ(log.find("\"what\":\"\""), std::string::npos);
    }
}

}  // namespace
}  // namespace zorvik::server::test
