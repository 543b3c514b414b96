/*
 * Builds the server's Config from three layers: the defaults already in it, a TOML file and the
 * command line. One bind call per setting ties a flag, a dotted file key and a Config member
 * together and queues two small functions, one to copy from the file and one to copy from the
 * flags. Nothing is copied until the function returned by addConfigOptions runs, which has to be
 * after the command line is parsed. finishConfig comes last, because it derives paths, worker
 * counts and the binary key from whatever the layers left empty or out of range.
 */
#include "config/load.h"

#include <toml++/toml.h>
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

namespace zorvik::server {
namespace {

// Shared by the options registered on the app and by the function addConfigOptions returns. CLI11
// writes into `file` and `flags` by reference during parsing, so this object must keep its address
// and stay alive until then.
struct Bindings {
    std::string file;
    std::set<std::string> keys;  // every key a file may hold, dotted
    // Starts as a copy of the defaults, so a value in here does not show that its flag was given;
    // the option's count does.
    Config flags;                // values as given on the command line
    // Run in the order of the bind calls, and before every entry of fromFlags.
    std::vector<std::function<void(const toml::table&)>> fromToml;
    std::vector<std::function<void()>> fromFlags;
};

// Registers one setting. T is deduced from the member pointer and picks both how CLI11 parses the
// flag and which TOML type the file must hold. A new setting needs a single call, since the key
// set for the spelling check is filled here too.
template <class T>
void bind(CLI::App& app, Bindings& b, Config& config, const char* flag, const char* key,
          T Config::*member, const char* help) {
    // The flag is parsed into b.flags and not into config: the file is read after parsing and
    // would otherwise overwrite what the command line said.
    CLI::Option* opt = app.add_option(flag, b.flags.*member, help);
    // A flag given twice: the later one wins, as with a file and then a flag.
    if constexpr (!std::is_same_v<T, std::vector<std::string>>)
        opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    b.keys.insert(key);
    // `key` is captured as a bare pointer, which holds because the callers pass string literals.
    // `config` is captured by reference and must outlive the stored function.
    b.fromToml.push_back([&config, key, member](const toml::table& t) {
        // at_path follows the dots, so "http.threads" finds `threads` inside the [http] table. A
        // key the file does not have leaves the default untouched.
        const toml::node* n = t.at_path(key).node();
        if (!n) return;
        if constexpr (std::is_same_v<T, std::string>) {
            if (!n->is_string())
                throw std::runtime_error(std::string("setting ") + key + " must be a string");
            config.*member = n->as_string()->get();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!n->is_boolean())
                throw std::runtime_error(std::string("setting ") + key + " must be true or false");
            config.*member = n->as_boolean()->get();
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            // A single string is refused as well: even one proxy has to be written as a list. The
            // file's list replaces the value held before instead of adding to it.
            const toml::array* a = n->as_array();
            if (!a)
                throw std::runtime_error(std::string("setting ") + key +
                                         " must be a list of strings");
            (config.*member).clear();
            for (const auto& e : *a) {
                if (!e.is_string())
                    throw std::runtime_error(std::string("setting ") + key +
                                             " must be a list of strings");
                (config.*member).push_back(e.as_string()->get());
            }
        } else {
            // The remaining types are int and std::uint64_t. TOML keeps integers and floats apart,
            // so 10 is accepted, while 10.0 and "10" are refused, as is -1.
            if (!n->is_integer() || n->as_integer()->get() < 0)
                throw std::runtime_error(std::string("setting ") + key +
                                         " must be a whole number >= 0");
            config.*member = static_cast<T>(n->as_integer()->get());
        }
    });
    // The count tells a flag that repeats the default from one that was not given: `--http-threads
    // 32` still beats a file that says 64. For a list, the flags replace the file's entries as a
    // whole. `b` is captured by reference because this function is stored inside it; an owning
    // pointer would make a cycle that is never freed.
    b.fromFlags.push_back([&config, &b, opt, member] {
        if (opt->count() > 0) config.*member = b.flags.*member;
    });
}

// Names every key of `t` that no setting reads (a misspelt key would otherwise be ignored
// without a word).
void unknownKeys(const toml::table& t, const std::set<std::string>& known, const std::string& at,
                 std::vector<std::string>& out) {
    // Example: `thread = 8` under [http] first meets "http", which is no setting itself but a
    // prefix of several, so the walk goes down with `at` = "http." and reports "http.thread".
    for (const auto& [k, v] : t) {
        const std::string name = at + std::string(k.str());
        // A known name with a value of the wrong type passes here; the function queued by bind
        // refuses it later with a text about the type.
        if (known.contains(name)) continue;
        if (const toml::table* sub = v.as_table()) {
            bool section = false;
            // The added dot makes this match whole parts of a name: a table called "list" is not
            // taken for a section merely because the setting "lists" exists.
            for (const auto& kk : known)
                if (kk.starts_with(name + ".")) section = true;
            if (section) {
                unknownKeys(*sub, known, name + ".", out);
                continue;
            }
        }
        // Reached by misspelt keys, by a plain value where a section belongs (`mail = "x"`), and
        // by a table that holds no known setting, which is reported once under its own name and
        // not key by key.
        out.push_back(name);
    }
}

}  // namespace

// Keep the returned function until app.parse has finished: it holds the last reference to the
// Bindings that the options write into. `config` is used by reference and has to outlive it too.
std::function<void()> addConfigOptions(CLI::App& app, Config& config) {
    auto b = std::make_shared<Bindings>();
    // Must come before the bind calls, so that each option is tied to a member that already holds
    // its default.
    b->flags = config;
    app.add_option("--config", b->file, "TOML settings file (flags win over it)");
    // In each call the flag and the file key are separate names and may differ in more than
    // dashes: --db-pool is `database_pool` and --trusted-proxy is `http.trusted_proxies`. The
    // number in a help text is typed by hand, so a changed default in Config needs the text
    // changed as well.
    bind(app, *b, config, "--listen", "listen", &Config::listen,
         "address:port to listen on (127.0.0.1:8036)");
    bind(app, *b, config, "--data-dir", "data_dir", &Config::dataDir,
         "data directory ($XDG_DATA_HOME/zorvik-server)");
    bind(app, *b, config, "--database", "database", &Config::database,
         "SQLite file or postgresql:// URL (<data-dir>/zorvik.db)");
    bind(app, *b, config, "--key", "key", &Config::keyText,
         "report scrambling key, 16 hex digits (obfuscation, not a secret)");
    bind(app, *b, config, "--current-version", "current_version", &Config::version,
         "current game version number sent in replies (1)");
    bind(app, *b, config, "--tolvo-url", "redirect.tolvo", &Config::tolvoUrl,
         "target of /redirect.asp?button=tolvo (a page of this server)");
    bind(app, *b, config, "--client-url", "redirect.client", &Config::clientUrl,
         "target of /redirect.asp?button=client (a page of this server)");
    bind(app, *b, config, "--public-url", "public_url", &Config::publicUrl,
         "public base URL, for links in mails (default: the listen address); https makes "
         "cookies Secure");
    bind(app, *b, config, "--smtp-url", "mail.smtp_url", &Config::smtpUrl,
         "SMTP relay, e.g. smtp://127.0.0.1:25; none keeps mail in the outbox");
    bind(app, *b, config, "--mail-from", "mail.from", &Config::mailFrom,
         "sender address of the server's mails");
    bind(app, *b, config, "--login-failures", "limits.login_failures", &Config::loginFailures,
         "failed logins per login and per address before refusing (10)");
    bind(app, *b, config, "--failure-window", "limits.failure_window_seconds",
         &Config::failureWindowSeconds, "window of the failure limit in seconds (900)");
    bind(app, *b, config, "--backoff", "limits.backoff_seconds", &Config::backoffSeconds,
         "seconds between attempts once the limit is reached, doubling up to an hour (30)");
    bind(app, *b, config, "--hashes-per-minute", "limits.hashes_per_minute",
         &Config::hashesPerMinute,
         "password hashes per address and minute for sign-up, login and reset forms (60)");
    bind(app, *b, config, "--send-game-limit", "limits.send_game_per_hour", &Config::sendGameLimit,
         "send-game mails per computer, sender and recipient per hour (5)");
    bind(app, *b, config, "--argon-ops", "argon2.ops", &Config::argonOps, "Argon2id time cost (2)");
    bind(app, *b, config, "--argon-mem-kib", "argon2.mem_kib", &Config::argonMemKiB,
         "Argon2id memory in KiB (65536)");
    bind(app, *b, config, "--hash-threads", "argon2.threads", &Config::hashThreads,
         "password hashing workers (0: half the cores, as memory allows)");
    bind(app, *b, config, "--hash-queue", "argon2.queue", &Config::hashQueue,
         "hashes allowed to wait before refusing (64)");
    bind(app, *b, config, "--http-threads", "http.threads", &Config::httpThreads,
         "workers for pages and reports that touch the database or the hash (32)");
    bind(app, *b, config, "--http-queue", "http.queue", &Config::httpQueue,
         "requests allowed to wait for a worker before answering busy (256)");
    bind(app, *b, config, "--io-threads", "http.io_threads", &Config::ioThreads,
         "threads holding the connections (0: one per core)");
    bind(app, *b, config, "--keep-alive", "http.keep_alive_seconds", &Config::keepAliveSeconds,
         "seconds an open connection may wait for its next request (30)");
    bind(app, *b, config, "--max-header-bytes", "http.max_header_bytes", &Config::maxHeaderBytes,
         "largest request head in bytes (16384)");
    bind(app, *b, config, "--max-header-fields", "http.max_header_fields", &Config::maxHeaderFields,
         "most header lines in a request (100)");
    bind(app, *b, config, "--max-body-bytes", "http.max_body_bytes", &Config::maxBodyBytes,
         "largest request body in bytes, chunked or not (262144)");
    bind(app, *b, config, "--max-recording-bytes", "http.max_recording_bytes",
         &Config::maxRecordingBytes,
         "largest body of a recording's upload in bytes, in place of max_body_bytes (1048576)");
    bind(app, *b, config, "--max-connections", "http.max_connections", &Config::maxConnections,
         "open connections in all (0: what the open-files limit allows)");
    bind(app, *b, config, "--connections-per-address", "http.connections_per_address",
         &Config::connectionsPerAddress, "open connections per client address (256)");
    bind(app, *b, config, "--stop-timeout", "http.stop_timeout_seconds", &Config::stopSeconds,
         "seconds requests in flight may take to finish after SIGTERM (10)");
    bind(app, *b, config, "--web-dir", "web_dir", &Config::webDir,
         "the browser build served at /play/ (<prefix>/share/zorvik/web)");
    bind(app, *b, config, "--downloads-dir", "downloads_dir", &Config::downloadsDir,
         "files offered at /download (<prefix>/share/zorvik/downloads)");
    bind(app, *b, config, "--db-pool", "database_pool", &Config::dbPool,
         "database connections, opened as needed (32)");
    bind(app, *b, config, "--db-lease-wait-ms", "database_lease_wait_ms", &Config::dbLeaseWaitMs,
         "milliseconds a request waits for a free database connection before busy (2000)");
    bind(app, *b, config, "--read-timeout", "http.read_timeout_seconds",
         &Config::readTimeoutSeconds,
         "seconds a request's head may take, and again its body, however it trickles (10)");
    // The one list among the settings, and so the one option that keeps CLI11's own handling of
    // repeated values in place of "the last one wins".
    bind(app, *b, config, "--trusted-proxy", "http.trusted_proxies", &Config::trustedProxies,
         "peer addresses whose X-Forwarded-For is believed");
    bind(app, *b, config, "--port-file", "port_file", &Config::portFile,
         "write the bound port to this file once listening");
    // Registered as an option and not as a bare switch, so it takes a value, as in `--access-log
    // false`; that is how a default of true can be turned off.
    bind(app, *b, config, "--access-log", "http.access_log", &Config::accessLog,
         "write the access log to stderr (true)");
    bind(app, *b, config, "--lists", "lists", &Config::lists,
         "what the high-score lists show: verified or all (verified)");
    bind(app, *b, config, "--verify-program", "verify.program", &Config::verifyProgram,
         "the verifier program (zorvik-verify beside the server)");
    bind(app, *b, config, "--verify-workers", "verify.workers", &Config::verifyWorkers,
         "verifiers running at once; 0 verifies nothing here (2)");
    bind(app, *b, config, "--verify-time-limit-ms", "verify.time_limit_ms",
         &Config::verifyTimeLimitMs, "milliseconds a verifier may run before it is killed (5000)");
    bind(app, *b, config, "--verify-memory-mib", "verify.memory_mib", &Config::verifyMemoryMiB,
         "address space of a verifier in MiB; 0 no limit (256)");
    bind(app, *b, config, "--verify-max-key-changes", "verify.max_key_changes",
         &Config::verifyMaxKeyChanges,
         "key changes within one second beyond which input is no person's (20)");
    bind(app, *b, config, "--verify-max-attempts", "verify.max_attempts",
         &Config::verifyMaxAttempts, "verifier runs without a verdict before refusing (3)");
    bind(app, *b, config, "--verify-lease-seconds", "verify.lease_seconds",
         &Config::verifyLeaseSeconds,
         "seconds a claimed verification stays with its server before another takes it (60)");
    return [&config, b] {
        if (!b->file.empty()) {
            toml::table t;
            try {
                // A parse error is thrown again with the file's name and line in its text, so that
                // callers need to handle std::runtime_error alone.
                t = toml::parse_file(b->file);
            } catch (const toml::parse_error& e) {
                throw std::runtime_error("settings file " + b->file + " line " +
                                         std::to_string(e.source().begin.line) + ": " +
                                         std::string(e.description()));
            }
            std::vector<std::string> unknown;
            // Checked before a single value is copied, so a file with a misspelt key changes
            // nothing in config. All such names are collected first and reported in one message.
            unknownKeys(t, b->keys, "", unknown);
            if (!unknown.empty()) {
                std::string names;
                for (const auto& n : unknown) names += (names.empty() ? "" : ", ") + n;
                throw std::runtime_error("settings file " + b->file + ": unknown setting" +
                                         (unknown.size() > 1 ? "s " : " ") + names);
            }
            for (auto& f : b->fromToml) f(t);
        }
        // Comes after the file in every case, which is what makes the flags win; without --config
        // this is the only step.
        for (auto& f : b->fromFlags) f();
    };
}

// Call this once the file and the flags are in. It treats empty strings and numbers below their
// minimum as "not set", so running it earlier would fill in values derived from defaults that are
// still to change.
void finishConfig(Config& config) {
    auto key = report::parseKey(config.keyText);
    if (!key) throw std::runtime_error("the key must be exactly 16 hex digits");
    config.key = *key;
    // An XDG_DATA_HOME that is set but empty counts as unset. Then $HOME/.local/share is used, or
    // ./.local/share when HOME is missing too.
    if (config.dataDir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::filesystem::path base =
            xdg && *xdg ? xdg : std::filesystem::path(home ? home : ".") / ".local/share";
        config.dataDir = (base / "zorvik-server").string();
    }
    // Needs dataDir settled above. A value that was given, path or URL, is taken as it is.
    if (config.database.empty())
        config.database = (std::filesystem::path(config.dataDir) / "zorvik.db").string();
    if (config.tolvoUrl.empty()) config.tolvoUrl = "/about";
    if (config.clientUrl.empty()) config.clientUrl = "/sponsor";
    while (!config.publicUrl.empty() && config.publicUrl.back() == '/') config.publicUrl.pop_back();
    // Depends on the final argonMemKiB: the more memory one hash takes, the fewer workers are
    // chosen.
    if (config.hashThreads < 1) config.hashThreads = defaultHashThreads(config.argonMemKiB);
    if (config.httpThreads < 4) config.httpThreads = 4;
    if (config.readTimeoutSeconds < 1) config.readTimeoutSeconds = 1;
    if (config.webDir.empty() || config.downloadsDir.empty()) {
        // Installed as <prefix>/bin/zorvik-server, the shared files are in <prefix>/share.
        std::error_code ec;
        // Linux's link to the running program. For <prefix>/bin/zorvik-server, two parent_path
        // steps give <prefix>. If the link cannot be read, `exe` is empty and the result is the
        // relative path share/zorvik.
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        const auto share = exe.parent_path().parent_path() / "share/zorvik";
        if (config.webDir.empty()) config.webDir = (share / "web").string();
        if (config.downloadsDir.empty()) config.downloadsDir = (share / "downloads").string();
    }
    if (config.lists != "verified" && config.lists != "all")
        throw std::runtime_error("setting lists must be \"verified\" or \"all\"");
    if (config.verifyProgram.empty()) {
        // Installed side by side; in the build tree the verifier sits in src/.
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path dir = ec ? std::filesystem::path(".") : self.parent_path();
        config.verifyProgram = (dir / "zorvik-verify").string();
        // The neighbour wins if it exists. From build/server, the second place is
        // build/server/../src/zorvik-verify, shortened to build/src/zorvik-verify. With neither
        // present the neighbour's path stays, and no error is raised here. The error_code forms of
        // exists keep a failed lookup from throwing.
        if (!std::filesystem::exists(config.verifyProgram, ec) &&
            std::filesystem::exists(dir / "../src/zorvik-verify", ec))
            config.verifyProgram = (dir / "../src/zorvik-verify").lexically_normal().string();
    }
    // Zero is raised to one for these three. verifyWorkers and verifyMemoryMiB are left alone,
    // because there 0 has a meaning of its own: no verifying on this server, and no limit.
    if (config.verifyTimeLimitMs < 1) config.verifyTimeLimitMs = 1;
    if (config.verifyMaxAttempts < 1) config.verifyMaxAttempts = 1;
    if (config.verifyLeaseSeconds < 1) config.verifyLeaseSeconds = 1;
}

// The port is a parameter because `listen` may name one that is settled only when the socket is
// bound. publicUrl is returned unchanged; finishConfig has already cut its trailing slashes.
std::string mailBaseUrl(const Config& config, int port) {
    if (!config.publicUrl.empty()) return config.publicUrl;
    // Splitting at the last colon keeps IPv6 addresses whole: "[::1]:8036" gives "[::1]", and
    // "::1:8036" gives "::1", which gets its brackets below.
    std::string host = config.listen.substr(0, config.listen.rfind(':'));
    if (host.empty() || host == "0.0.0.0" || host == "[::]" || host == "::") {
        // The zeroed buffer and the length of one less keep the name terminated even if
        // gethostname cuts it short. On failure or an empty name the links use localhost.
        char name[256] = {};
        host = gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "localhost";
    } else if (host.find(':') != std::string::npos && host.front() != '[') {
        host = "[" + host + "]";
    }
    return "http://" + host + ":" + std::to_string(port);
}

// Example with 65536 KiB per hash: 16 cores suggest 8 workers, but with 1 GiB of memory a quarter
// is 262144 KiB, which holds 4, so the result is 4.
int defaultHashThreads(std::uint64_t memKiB) {
    // May be 0 when the number is unknown; that counts as one core.
    const unsigned cores = std::thread::hardware_concurrency();
    std::uint64_t n = cores > 1 ? cores / 2 : 1;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0 && memKiB > 0) {
        const std::uint64_t quarterKiB =
            static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 1024 / 4;
        // The inner max matters when one hash needs more than the quarter: the division gives 0,
        // and one worker must still remain.
        n = std::min<std::uint64_t>(n, std::max<std::uint64_t>(1, quarterKiB / memKiB));
    }
    return static_cast<int>(std::max<std::uint64_t>(1, n));
}

}  // namespace zorvik::server
