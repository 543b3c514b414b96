#pragma once
// The server's settings: defaults, then a TOML file, then command-line flags.

#include <cstdint>
#include <string>
#include <vector>

#include "report/scramble.h"

namespace zorvik::server {

struct Config {
    std::string listen = "127.0.0.1:8036";
    std::string dataDir;   // default: $XDG_DATA_HOME/zorvik-server
    std::string database;  // SQLite path or postgresql:// URL; default: <dataDir>/zorvik.db
    std::string keyText = "5A6F72766B333621";
    report::Key key = report::kDefaultKey;
    int version = 1;       // current version number, line 2 of every reply
    std::string tolvoUrl;  // redirect targets; default: pages of this server
    std::string clientUrl;
    // Base of links in mails; empty: derived from `listen` (see mailBaseUrl).
    std::string publicUrl;
    std::string smtpUrl;  // e.g. smtp://127.0.0.1:2525; empty keeps mail in the outbox
    std::string mailFrom = "noreply@zorvik.invalid";
    int loginFailures = 10;          // failed logins or reports per login and per address…
    int failureWindowSeconds = 900;  // …within this window, then one try per backoff step…
    int backoffSeconds = 30;         // …which starts here and doubles up to an hour
    int hashesPerMinute = 60;        // password hashes per address and minute for the page forms
    int sendGameLimit = 5;           // send-game mails per computer, sender and recipient per hour
    std::uint64_t argonOps = 2;      // Argon2id time cost
    std::uint64_t argonMemKiB = 65536;
    int hashThreads = 0;  // 0: half the cores, as many as memory allows (finishConfig)
    int hashQueue = 64;   // waiting hashes beyond this are refused at once
    int dbPool = 32;
    int dbLeaseWaitMs = 2000;  // a request waits this long for a connection, then "busy"
    // HTTP: a few I/O threads hold the connections; the handlers that touch the database or
    // the hash run on httpThreads workers with httpQueue places to wait.
    int httpThreads = 32;
    int httpQueue = 256;
    int ioThreads = 0;            // 0: one per core
    int readTimeoutSeconds = 10;  // absolute, for a request's head and again for its body
    int keepAliveSeconds = 30;    // idle wait for the next request
    int maxHeaderBytes = 16 * 1024;
    int maxHeaderFields = 100;
    int maxBodyBytes = 256 * 1024;  // every transfer encoding
    // POST /recording: the largest recording file there is (1 MiB; a day of play fits).
    int maxRecordingBytes = 1024 * 1024;
    int maxConnections = 0;           // 0: what the open-files limit allows
    int connectionsPerAddress = 256;  // trusted proxies are not limited
    int stopSeconds = 10;             // SIGTERM: what is in flight may finish within this
    // The browser build at /play/ and the files offered at /download; by default
    // <prefix>/share/zorvik/web and <prefix>/share/zorvik/downloads.
    std::string webDir;
    std::string downloadsDir;
    std::vector<std::string> trustedProxies;
    std::string portFile;  // written with the bound port once listening (tests)
    bool accessLog = true;
    // The pages' high-score lists: "verified" (only scores whose recorded game a re-play
    // confirmed) or "all" (every accepted report).
    std::string lists = "verified";
    // The verifiers: the program (default: zorvik-verify beside the server, or in the build's
    // src/), how many run at once, and each one's limits.
    std::string verifyProgram;
    int verifyWorkers = 2;
    int verifyTimeLimitMs = 5000;
    int verifyMemoryMiB = 256;
    int verifyMaxKeyChanges = 20;  // key changes within one second that a person can make
    int verifyMaxAttempts = 3;     // tries that end without a verdict before it is refused
    int verifyLeaseSeconds = 60;   // a claim older than this is taken up by another server
};

}  // namespace zorvik::server
