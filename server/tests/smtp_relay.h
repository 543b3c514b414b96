/*
 * Picks a loopback port, starts the mail server on it as a child process, and polls with TCP
 * connects until it answers. The object owns that child: construction spawns it and destruction
 * ends it. Mail reaches a test only through files on disk, so reading it back needs no connection
 * to the child.
 */
#pragma once
// A real local SMTP server for the mail tests: Debian's aiosmtpd, storing what it receives
// in a maildir.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::server::test {

// A loopback port nothing listens on at the moment.
inline int freePort() {
    // Port 0, left by the zeroed address, lets the kernel choose, and getsockname then reads the
    // choice back. Closing the socket frees the port for the child to bind. A failed bind yields
    // 0.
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

inline bool listening(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

struct SmtpServer {
    int port = freePort();
    pid_t pid = -1;
    std::filesystem::path maildir;
    explicit SmtpServer(const std::filesystem::path& dir) : maildir(dir / "maildir") {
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
        // These pointers refer into the strings of args, so args must stay alive and unchanged
        // until posix_spawn returns.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        for (int i = 0; i < 1200 && pid > 0 && !listening(port); ++i)  // 30 s
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~SmtpServer() {
        // The guard matters because kill with pid -1 would signal every process the caller may
        // signal. Waiting afterwards reaps the child, which would otherwise remain a zombie.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    SmtpServer(const SmtpServer&) = delete;
    std::string received() const {
        std::string all;
        std::error_code ec;
        // The error code makes a missing directory read as no mail instead of throwing. Files are
        // joined in directory order, which need not be the order of arrival.
        for (const auto& e : std::filesystem::directory_iterator(maildir / "new", ec)) {
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            all += ss.str();
        }
        return all;
    }
};

inline bool haveAiosmtpd() {
    return std::system("/usr/bin/python3 -c 'import aiosmtpd' >/dev/null 2>&1") == 0;
}

}  // namespace zorvik::server::test
