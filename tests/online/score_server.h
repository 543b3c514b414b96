/*
 * Runs the real server as a child process so that tests can talk to it over HTTP and manage its
 * data. The constructor starts it on a port chosen by the system and returns only once the port
 * file holds a number, so url() can be used at once. Admin commands run the same program to its
 * end on the same data directory while the server is up. The destructor stops the server before
 * the members, and with them the temporary directory, are destroyed.
 */
#pragma once
// The real zorvik-server on a free loopback port with a temporary data directory, and its
// admin commands, for the game's end-to-end tests.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

// POSIX leaves this declaration to the program. It stands outside the namespace so that it names
// the C library's variable, which hands the test's own environment on to the child.
extern char** environ;

#ifndef ZORVIK_SERVER_BIN
#define ZORVIK_SERVER_BIN ""  // built without the server
#endif

namespace zorvik::test {

// True when the server program exists to run.
inline bool serverBuilt() { return access(ZORVIK_SERVER_BIN, X_OK) == 0; }

class ScoreServer {
public:
    explicit ScoreServer(std::vector<std::string> extra = {}) {
        // Port 0 lets the system pick a free port, so several servers can run side by side. The
        // port file is how the chosen number gets back to the test.
        std::vector<std::string> args = {
            "--listen",       "127.0.0.1:0", "--port-file",    data.path("port"),
            "--http-threads", "8",           "--read-timeout", "2"};
        // Every registered score on the lists: the re-plays are the server's own tests.
        if (std::find(extra.begin(), extra.end(), "--lists") == extra.end())
            args.insert(args.end(), {"--lists", "all"});
        args.insert(args.end(), extra.begin(), extra.end());
        // The server's standard error goes to server.log, which is what log() reads and what the
        // exceptions below quote.
        pid = spawn(args, "", data.path("server.log"));
        for (int i = 0; i < 2400; ++i) {  // 60 s: slow under sanitizers on a small machine
            std::ifstream in(data.path("port"));
            if (in >> port && port > 0) return;
            int status = 0;
            // With WNOHANG waitpid returns 0 while the child runs and its pid once it has ended. A
            // server that fails at start is thus reported at once instead of after the full wait.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                throw std::runtime_error("zorvik-server ended at start: " + log());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        throw std::runtime_error("zorvik-server did not start: " + log());
    }
    ~ScoreServer() {
        // A pid of -1 must never reach kill, which would then signal every process the user may
        // signal.
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        // Gives the server up to 300 * 10 ms = 3 s to end by itself. Once this loop has collected
        // the child, the next waitpid returns -1 and not 0, so a pid that is no longer ours is not
        // killed.
        for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    // A copy would hold the same pid, and both destructors would try to stop the one server.
    ScoreServer(const ScoreServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string log() const { return readFile(data.path("server.log")); }

    // An admin command on the same data; its exit code, its output in `out`.
    int admin(const std::vector<std::string>& args, std::string* out = nullptr,
              const std::string& input = "") const {
        const std::string outPath = data.path("admin.out");
        const pid_t p = spawn(args, input, outPath, true);
        int status = 0;
        waitpid(p, &status, 0);
        if (out) *out = readFile(outPath);
        // A command ended by a signal has no exit code and gives -1, so it cannot be mistaken for
        // success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void addMember(const std::string& login, const std::string& password, bool confirmed = true) {
        std::vector<std::string> a = {"members", "add", login, "Ann"};
        if (confirmed) a.push_back("--confirmed");
        // The password goes in through standard input, ended by a line break, and not on the
        // command line.
        if (admin(a, nullptr, password + "\n") != 0) throw std::runtime_error("members add");
    }

    TempDir data;
    int port = 0;
    pid_t pid = -1;

private:
    pid_t spawn(const std::vector<std::string>& args, const std::string& input,
                const std::string& output, bool toStdout = false) const {
        // The lowered Argon2 cost, one pass over 8192 KiB, keeps password hashing quick. Both the
        // server and the admin commands get it.
        std::vector<std::string> all = {
            ZORVIK_SERVER_BIN, "--data-dir", data.dir, "--argon-ops", "1",
            "--argon-mem-kib", "8192"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of all, so all must be complete before this loop and must
        // not change until posix_spawn has returned.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string inPath = data.path("admin.in");
        writeFile(inPath, input);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, inPath.c_str(), O_RDONLY, 0);
        // Only one stream is redirected: standard output for admin commands, standard error for
        // the server. O_TRUNC starts the file afresh, so an admin command's output never follows
        // that of an earlier one.
        posix_spawn_file_actions_addopen(&fa, toStdout ? 1 : 2, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t p = -1;
        // posix_spawn returns the error number itself, so anything but 0 means that no child was
        // started.
        if (posix_spawn(&p, argv[0], &fa, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start zorvik-server");
        posix_spawn_file_actions_destroy(&fa);
        return p;
    }
};

}  // namespace zorvik::test
