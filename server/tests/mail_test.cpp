// Mail delivery from the outbox through a real local SMTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "server_process.h"
#include "smtp_relay.h"

namespace zorvik::server::test {
namespace {
namespace fs = std::filesystem;

// Delivery runs in the background, so the test waits twice: until the SMTP server holds the
// message, then until the outbox marks it sent.
TEST(Mail, DeliveredThroughRelay) {
    if (!haveAiosmtpd())
        GTEST_SKIP() << "python3-aiosmtpd not installed (scripts/bootstrap installs it)";
    const fs::path dir = fs::temp_directory_path() / ("zorvik-smtp-" + std::to_string(getpid()));
    fs::create_directories(dir);
    SmtpServer smtp(dir);
    // The SMTP port must be open before the server starts, or a first delivery attempt could fail
    // for want of a listener.
    ASSERT_TRUE(listening(smtp.port));
    ServerProcess s({"--smtp-url", "smtp://127.0.0.1:" + std::to_string(smtp.port), "--mail-from",
                     "scores@zorvik.example"});
    Browser b(s);
    // The page load comes first because the sign-up post needs the form's token.
    b.get("/signup");
    ASSERT_EQ(b.post("/signup", {{"login", "ann@example.org"},
                                 {"name", "Ann"},
                                 {"password", "secret1"},
                                 {"password2", "secret1"}})
                  ->status,
              200);
    std::string got;
    for (int i = 0; i < 1200 && got.empty(); ++i) {  // 60 s
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = smtp.received();
    }
    EXPECT_NE(got.find("Subject: Confirm your Zorvik account"), std::string::npos) << got;
    EXPECT_NE(got.find("To: ann@example.org"), std::string::npos);
    EXPECT_NE(got.find("/confirm?token="), std::string::npos);
    std::string list;
    // The message can arrive before its outbox row is marked, so this state gets its own wait. The
    // tab ties the match to the start of a column.
    for (int i = 0; i < 1200 && list.find("\tsent") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s.admin({"outbox", "list"}, &list);
    }
    EXPECT_NE(list.find("\tsent"), std::string::npos) << list;
    fs::remove_all(dir);
}

TEST(Mail, FailedDeliveryStaysForRetry) {
    const int dead = freePort();  // nothing listens there
    ServerProcess s({"--smtp-url", "smtp://127.0.0.1:" + std::to_string(dead)});
    Browser b(s);
    b.get("/getpass.asp");
    addMember(s, "ann@example.org", "Ann", "secret1");
    b.post("/getpass.asp", {{"mail", "ann@example.org"}});
    std::vector<std::vector<std::string>> row;
    // The loop ends at the first counted attempt; an empty result means that the mail is not
    // queued yet.
    for (int i = 0; i < 1200; ++i) {  // 60 s
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        row = sql(s.database(), "SELECT attempts, last_error, sent_at IS NULL FROM outbox");
        if (!row.empty() && row[0][0] != "0") break;
    }
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], "1");
    EXPECT_FALSE(row[0][1].empty());
    // The text of a boolean depends on the database: SQLite gives 1, PostgreSQL gives t.
    EXPECT_TRUE(row[0][2] == "1" || row[0][2] == "t");
}

}  // namespace
}  // namespace zorvik::server::test
