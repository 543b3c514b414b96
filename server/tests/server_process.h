#pragma once
// Runs the real zorvik-server on a free loopback port with a data directory of its own,
// and talks to it over real HTTP. With ZORVIK_TEST_PG_URL set, every server gets a fresh
// PostgreSQL database on that cluster instead of a SQLite file.

#include <httplib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "report/form.h"

namespace zorvik::server::test {

class ServerProcess {
public:
    // `database` empty: a fresh database of the kind the run uses.
    explicit ServerProcess(std::vector<std::string> extraArgs = {},
                           const std::string& database = "");
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;

    int port() const { return port_; }
    const std::string& database() const { return database_; }
    const std::filesystem::path& dir() const { return dir_; }
    // `readSeconds`: how long to wait for an answer (raise it where hashes run slowly).
    httplib::Client client(int readSeconds = 60) const;
    // Runs an admin command on the same database; returns its exit code and fills `out`.
    int admin(const std::vector<std::string>& args, std::string* out = nullptr,
              const std::string& input = "") const;
    // The server's stderr so far (the access log).
    std::string log() const;
    void kill9();
    // SIGTERM, then waits (up to `seconds`) for the process to end: its exit status, or -1
    // when it had to be killed.
    int terminate(int seconds = 60);
    pid_t pid() const { return pid_; }

private:
    void start(std::vector<std::string> extraArgs, const std::string& database);
    std::filesystem::path dir_;
    std::string database_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A fresh database URL: a new PostgreSQL database when the run uses PostgreSQL, else a
// SQLite path inside `dir`.
std::string freshDatabase(const std::filesystem::path& dir);
bool usingPostgres();

// A browser-like session: keeps cookies, reads the CSRF token off a page.
struct Browser {
    explicit Browser(const ServerProcess& s) : server(s) {}
    httplib::Result get(const std::string& path);
    httplib::Result post(const std::string& path, httplib::Params form, bool withCsrf = true);
    std::string csrf;
    std::map<std::string, std::string> cookies;
    int readSeconds = 60;
    const ServerProcess& server;

private:
    void take(const httplib::Result& r);
    httplib::Headers headers() const;
};

// A report as the game builds it, for a login and password.
report::ReportValues gameReport(const std::string& login, const std::string& password, int score);
httplib::Result postReport(const ServerProcess& s, const std::string& body);
httplib::Result postReport(const ServerProcess& s, const report::ReportValues& v);

// Signs up through the form as a browser does (its page first, for the form token).
httplib::Result signUp(Browser& b, const std::string& login, const std::string& name,
                       const std::string& password = "secret1");

// Adds a confirmed member through the admin command.
void addMember(const ServerProcess& s, const std::string& login, const std::string& name,
               const std::string& password, bool confirmed = true);

// Query with the database's own client (SQLite or PostgreSQL).
std::vector<std::vector<std::string>> sql(const std::string& database, const std::string& query);

// The first link to this server (its bound port) in the newest outbox mail, once that link
// starts with `path`.
std::string newestMailLink(const ServerProcess& s, const std::string& path = "/");

inline constexpr const char* kComputerId = "0A1B2C3D-0001-00FF-ABCD-0123456789EF";

}  // namespace zorvik::server::test
