/*
 * Runs the real server binary as a child process and gives tests their ways to reach it. Starting
 * it makes a private directory, chooses a database, spawns the binary and waits for the port file;
 * HTTP clients, the cookie-keeping browser and the report helpers then use that port. Admin
 * commands run the same binary as a separate process on the same database and directory, which is
 * how members are added and mails are read. Stored rows are read straight from SQLite or
 * PostgreSQL, past the server. The destructor stops the process and deletes the directory.
 */
#include "server_process.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zorvik::server::test {
namespace fs = std::filesystem;

namespace {

std::string randomName() {
    // Seeded once per process from the system, so test programs running side by side are unlikely
    // to pick the same names.
    static std::mt19937_64 rng(std::random_device{}());
    return std::to_string(rng() % 1000000000000ULL);
}

// An unset variable and an empty one both come back as "", which selects SQLite.
std::string pgUrl() {
    const char* u = std::getenv("ZORVIK_TEST_PG_URL");
    return u ? u : "";
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

bool usingPostgres() { return !pgUrl().empty(); }

std::string freshDatabase(const fs::path& dir) {
    // For SQLite only a path is chosen here; no file is created yet.
    if (!usingPostgres()) return (dir / ("db" + randomName() + ".sqlite")).string();
    const std::string base = pgUrl();  // postgresql://user@host:port/postgres
    PGconn* c = PQconnectdb(base.c_str());
    if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
    // The leading letter is needed: an unquoted SQL name cannot start with a digit.
    const std::string name = "t" + randomName();
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("cannot create test database");
    // Replaces what follows the last slash, so ".../postgres" becomes ".../t" and the random
    // number.
    return base.substr(0, base.rfind('/') + 1) + name;
}

ServerProcess::ServerProcess(std::vector<std::string> extraArgs, const std::string& database) {
    dir_ = fs::temp_directory_path() / ("zorvik-server-test-" + randomName());
    fs::create_directories(dir_);
    try {
        start(std::move(extraArgs), database);
    } catch (...) {
        // No destructor runs for a half-made server: leave nothing behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // The error-code form does not throw on a failed removal, so the original exception is the
        // one passed on.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        throw;
    }
}

void ServerProcess::start(std::vector<std::string> extraArgs, const std::string& database) {
    database_ = database.empty() ? freshDatabase(dir_) : database;
    // Port 0 lets the system pick a free port, so several servers can run at once. The port file
    // is how the chosen number gets back here.
    std::vector<std::string> args = {
        ZORVIK_SERVER_BIN, "--listen",    "127.0.0.1:0", "--port-file", (dir_ / "port").string(),
        "--data-dir",      dir_.string(), "--database",  database_};
    // Quick hashes and a short read time-out, unless the test sets its own.
    const std::pair<const char*, const char*> defaults[] = {{"--argon-ops", "1"},
                                                            {"--argon-mem-kib", "8192"},
                                                            {"--http-threads", "16"},
                                                            {"--read-timeout", "2"},
                                                            // The list tests rank every
                                                            // accepted report; the verified
                                                            // lists have tests of their own.
                                                            {"--lists", "all"}};
    // A default is left out only when its flag stands as an argument of its own, so tests must
    // pass flag and value as two strings.
    for (const auto& [flag, value] : defaults)
        if (std::find(extraArgs.begin(), extraArgs.end(), flag) == extraArgs.end()) {
            args.emplace_back(flag);
            args.emplace_back(value);
        }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of args, which therefore must not change until the process is
    // spawned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string logPath = (dir_ / "stderr.log").string();
    // Standard error goes to a file that log() reads, so a failed start can say why.
    posix_spawn_file_actions_addopen(&fa, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start zorvik-server");
    posix_spawn_file_actions_destroy(&fa);
    for (int i = 0; i < 2400; ++i) {  // 60 s: slow under sanitizers on a small machine
        std::ifstream in(dir_ / "port");
        // A port file that is missing or still empty fails this read, and the next round tries
        // again.
        if (in >> port_ && port_ > 0) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped and its number may be reused, so the constructor's cleanup
            // must not signal it.
            pid_ = -1;
            throw std::runtime_error("zorvik-server ended at start: " + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw std::runtime_error("zorvik-server did not start: " + log());
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Allows about 2 s (200 waits of 10 ms) for an orderly end before the kill. If the loop
        // has already reaped the child, the waitpid below returns -1 and not 0, so nothing is
        // killed.
        for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void ServerProcess::kill9() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Waiting here means the process is truly gone when this returns; pid_ at -1 then keeps the
    // destructor from signalling it.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Asks for an orderly end and returns the exit status. The result is -1 when no server was
// running, when a signal ended it, or when it outlasted the given seconds and had to be killed.
int ServerProcess::terminate(int seconds) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < seconds * 100; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill9();
    return -1;
}

// Each call builds a new client, so threads that post at the same time do not share a connection.
httplib::Client ServerProcess::client(int readSeconds) const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(readSeconds);
    return c;
}

std::string ServerProcess::log() const { return readFile(dir_ / "stderr.log"); }

int ServerProcess::admin(const std::vector<std::string>& args, std::string* out,
                         const std::string& input) const {
    const fs::path in = dir_ / ("admin-in-" + randomName()),
                   outPath = dir_ / ("admin-out-" + randomName());
    // Input comes from a file, so a command that reads it finds an end even when there is none to
    // give. The random names keep one call's files apart from another's.
    std::ofstream(in) << input;
    std::vector<std::string> all = {
        ZORVIK_SERVER_BIN, "--database", database_,         "--data-dir", dir_.string(),
        "--argon-ops",     "1",          "--argon-mem-kib", "8192"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    // Read after waitpid, when the command has ended and its output is complete.
    if (out) *out = readFile(outPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Browser::take(const httplib::Result& r) {
    if (!r) return;
    for (auto [it, end] = r->headers.equal_range("Set-Cookie"); it != end; ++it) {
        const std::string& c = it->second;
        const std::size_t eq = c.find('='), semi = c.find(';');
        // "sid=abc; Path=/" gives the name sid and the value abc. Without a ';' the count becomes
        // huge and substr simply runs to the end.
        const std::string name = c.substr(0, eq), value = c.substr(eq + 1, semi - eq - 1);
        // Max-Age=0 is how a server deletes a cookie, so it is dropped here as a real browser
        // would do.
        if (c.find("Max-Age=0") != std::string::npos)
            cookies.erase(name);
        else
            cookies[name] = value;
    }
    std::smatch m;
    static const std::regex re("name=\"csrf\" value=\"([A-Za-z0-9_-]+)\"");
    // A page without a form leaves the earlier token in place, so a later post sends the one seen
    // last.
    if (std::regex_search(r->body, m, re)) csrf = m[1];
}

httplib::Headers Browser::headers() const {
    std::string all;
    for (const auto& [k, v] : cookies) {
        if (!all.empty()) all += "; ";
        all += k;
        all += '=';
        all += v;
    }
    // Without cookies no Cookie header is sent, not an empty one.
    if (all.empty()) return {};
    return {{"Cookie", all}};
}

httplib::Result Browser::get(const std::string& path) {
    auto c = server.client(readSeconds);
    auto r = c.Get(path, headers());
    take(r);
    return r;
}

httplib::Result Browser::post(const std::string& path, httplib::Params form, bool withCsrf) {
    // The token comes from a page fetched before, so a get of the form has to precede the post.
    // withCsrf set to false sends the form without it.
    if (withCsrf) form.emplace("csrf", csrf);
    auto c = server.client(readSeconds);
    auto r = c.Post(path, headers(), form);
    take(r);
    return r;
}

// Login, password and score vary; the rest is fixed, and the round-trip test compares stored
// columns with these very values. Change both together.
report::ReportValues gameReport(const std::string& login, const std::string& password, int score) {
    report::ReportValues v;
    v.login = login;
    v.password = password;
    v.score = score;
    v.playTimeAtBest = 60000;
    v.totalPlayTime = 120000;
    v.speedFigure = 4242;
    v.systemText = "CPU UNKNOWN Ver 6.1 Build 0";
    v.checksum = 123456789;
    v.byteCount = 700000;
    v.computerIdText = kComputerId;
    v.guardValueWord = 11;
    v.guardCheckWord = 22;
    return v;
}

httplib::Result postReport(const ServerProcess& s, const std::string& body) {
    auto c = s.client();
    return c.Post(std::string(report::kReportPath), body, std::string(report::kContentType));
}

httplib::Result postReport(const ServerProcess& s, const report::ReportValues& v) {
    return postReport(s, report::encodeBody(v, report::kDefaultKey));
}

httplib::Result signUp(Browser& b, const std::string& login, const std::string& name,
                       const std::string& password) {
    // Fetched for its csrf token, which the post below needs.
    b.get("/signup");
    return b.post(
        "/signup",
        {{"login", login}, {"name", name}, {"password", password}, {"password2", password}});
}

void addMember(const ServerProcess& s, const std::string& login, const std::string& name,
               const std::string& password, bool confirmed) {
    std::vector<std::string> args = {"members", "add", login, name};
    if (confirmed) args.push_back("--confirmed");
    // The password goes in as a line on standard input, not among the arguments. A failure throws,
    // because a test cannot go on without its member.
    if (s.admin(args, nullptr, password + "\n") != 0)
        throw std::runtime_error("members add failed");
}

std::vector<std::vector<std::string>> sql(const std::string& database, const std::string& query) {
    std::vector<std::vector<std::string>> out;
    // "://" marks a PostgreSQL address; anything else is taken as the path of an SQLite file. Both
    // branches give each value as text, and NULL as an empty string.
    if (database.find("://") != std::string::npos) {
        PGconn* c = PQconnectdb(database.c_str());
        PGresult* r = PQexec(c, query.c_str());
        for (int i = 0; i < PQntuples(r); ++i) {
            std::vector<std::string> row;
            for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
            out.push_back(row);
        }
        PQclear(r);
        PQfinish(c);
        return out;
    }
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    // The server may hold a lock on the same file, so a query waits up to 5 s and does not fail at
    // once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(
        db, query.c_str(),
        [](void* u, int n, char** vals, char**) {
            auto* o = static_cast<std::vector<std::vector<std::string>>*>(u);
            std::vector<std::string> row;
            for (int i = 0; i < n; ++i) row.emplace_back(vals[i] ? vals[i] : "");
            o->push_back(row);
            // Zero tells SQLite to go on with the next row; any other value would stop the query.
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

std::string newestMailLink(const ServerProcess& s, const std::string& path) {
    // The port the server bound, not the ":0" it was started with.
    const std::regex re("http://127\\.0\\.0\\.1:" + std::to_string(s.port()) + "(/[^\\s]+)");
    // Some mails are written just after the page answered: wait for the one asked for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        std::string list;
        s.admin({"outbox", "list", "--limit", "1"}, &list);
        // The id is the text before the first tab. It is used only if it consists of digits, so an
        // empty list or other output leads to another try.
        const std::string id = list.substr(0, list.find('\t'));
        std::string mail;
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
            s.admin({"outbox", "show", id}, &mail);
        std::smatch m;
        // Only the newest mail is looked at. If its link leads to another path, the wanted mail
        // has not been written yet and the loop goes on.
        if (std::regex_search(mail, m, re) && m[1].str().starts_with(path)) return m[1];
        if (std::chrono::steady_clock::now() > deadline) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace zorvik::server::test
