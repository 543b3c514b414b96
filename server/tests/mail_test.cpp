// Mail delivery from the outbox through a real local SMTP server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "server_process.h"

namespace zorvik::server::test {
namespace {
namespace fs = std::filesystem;

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return 0;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

bool listening(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Debian's aiosmtpd, storing what it receives in a maildir.
struct SmtpServer {
    int port = freePort();
    pid_t pid = -1;
    fs::path maildir;
    explicit SmtpServer(const fs::path& dir) : maildir(dir / "maildir") {
        std::vector<std::string> args = {"/usr/bin/python3",
                                         "-m",
                                         "aiosmtpd",
                                         "-n",
                                         "-l",
                                         "127.0.0.1:" + std::to_string(port),
                                         "-c",
                                         "aiosmtpd.handlers.Mailbox",
                                         maildir.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        for (int i = 0; i < 1200 && pid > 0 && !listening(port); ++i)  // 30 s
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~SmtpServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string received() const {
        std::string all;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(maildir / "new", ec)) {
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            all += ss.str();
        }
        return all;
    }
};

bool haveAiosmtpd() { return system("/usr/bin/python3 -c 'import aiosmtpd' >/dev/null 2>&1") == 0; }

TEST(Mail, DeliveredThroughRelay) {
    if (!haveAiosmtpd())
        GTEST_SKIP() << "python3-aiosmtpd not installed (scripts/bootstrap installs it)";
    const fs::path dir = fs::temp_directory_path() / ("zorvik-smtp-" + std::to_string(getpid()));
    fs::create_directories(dir);
    SmtpServer smtp(dir);
    ASSERT_TRUE(listening(smtp.port));
    ServerProcess s({"--smtp-url", "smtp://127.0.0.1:" + std::to_string(smtp.port), "--mail-from",
                     "scores@zorvik.example"});
    Browser b(s);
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
    for (int i = 0; i < 1200; ++i) {  // 60 s
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        row = sql(s.database(), "SELECT attempts, last_error, sent_at IS NULL FROM outbox");
        if (!row.empty() && row[0][0] != "0") break;
    }
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], "1");
    EXPECT_FALSE(row[0][1].empty());
    EXPECT_TRUE(row[0][2] == "1" || row[0][2] == "t");
}

}  // namespace
}  // namespace zorvik::server::test
