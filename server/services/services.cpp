/*
 * Builds the services over one database pool and answers the calls for health, metrics, backup and
 * the mail outbox. The constructor opens and migrates the database first, then makes the hash,
 * mail and verifier workers, and last the services that refer to them. Methods that need the
 * database lease a connection for their own scope and pass it down, because a second lease on the
 * same thread throws. health() turns a DatabaseError into a failed check, while backup and the
 * outbox calls let it through to the caller.
 */
#include "services/services.h"

#include <cstdio>
#include <cstdlib>

#include "config/load.h"
#include "members/crypto.h"

namespace zorvik::server {

bool servicesInit() { return cryptoInit(); }

// Members are built in the order the header declares them, so db_ must stay ahead of whatever is
// given *db_, and lists ahead of memberReports, which asks it for the board. Role::Admin gets one
// connection, no mail worker and zero verify workers; accounts is then handed a null mailer, as it
// also is in Serve with an empty smtpUrl. `config` is kept by reference and must outlive this
// object.
Services::Services(const Config& config, Role role)
    : config_(config),
      db_(Database::open(config.database, role == Role::Serve ? config.dbPool : 1,
                         config.dbLeaseWaitMs)),
      schemaVersion_(db_->migrate()),
      hashes_(config.hashThreads, config.hashQueue, config.argonOps, config.argonMemKiB),
      mailer_(role == Role::Serve && !config.smtpUrl.empty()
                  ? std::make_unique<MailWorker>(*db_, config.smtpUrl, config.mailFrom)
                  : nullptr),
      verifier_(std::make_unique<VerifierPool>(config, *db_,
                                               role == Role::Serve ? config.verifyWorkers : 0)),
      lists(*db_, config.lists == "all" ? Board::All : Board::Verified),
      memberReports(*db_, lists.board()),
      reports(config, *db_, hashes_),
      accounts(config, *db_, hashes_, mailer_.get()),
      recordings(*db_, *verifier_) {
    // "localhost:8080" is read from behind its last colon and gives 8080. Without a colon rfind
    // returns npos, and npos + 1 wraps to 0, so "8080" is read from its start.
    const int port = std::atoi(config.listen.c_str() + config.listen.rfind(':') + 1);
    accounts.setMailBase(mailBaseUrl(config, port));
}

// Replaces the base set by the constructor, which knew only the configured port; the bound one
// differs when port 0 lets the system choose.
void Services::listeningOn(int port) {
    const std::string base = mailBaseUrl(config_, port);
    accounts.setMailBase(base);
    std::string safe;
    // Keeps the log line valid JSON. The unsigned type matters: with a signed char, UTF-8 bytes
    // from 0x80 up would be negative and turn into '?' as well.
    for (unsigned char ch : base) safe.push_back(ch < 0x20 || ch == '"' || ch == '\\' ? '?' : ch);
    std::fprintf(stderr, "{\"event\":\"mail_links\",\"base\":\"%s\"%s}\n", safe.c_str(),
                 config_.publicUrl.empty() ? ",\"from\":\"listen address; set public_url\"" : "");
}

// Members go in reverse order: the services first, then the workers, and the pool they use after
// them.
Services::~Services() = default;

Health Services::health() {
    Health h;
    HealthCheck read{"database_read", true, ""}, write{"database_write", true, ""},
        queue{"hash_queue", true, ""};
    try {
        auto c = db_->lease();
        c->query("SELECT 1");
        // Nested so that a failed write leaves the read check standing. The upsert on the fixed id
        // 1 rewrites one row, so repeated probes do not grow the table.
        try {
            // A real write, so that a full disk or a read-only database shows here.
            c->query(
                "INSERT INTO health_probe (id, checked_at) VALUES (1, ?) ON CONFLICT (id) DO "
                "UPDATE SET checked_at = excluded.checked_at",
                {unixNow()});
        } catch (const DatabaseError& e) {
            write = {write.name, false, e.what()};
        }
    } catch (const DatabaseError& e) {
        read = {read.name, false, e.what()};
        write = {write.name, false, "not tried: no read"};
    }
    if (hashes_.full())
        queue = {queue.name, false,
                 "full (" + std::to_string(hashes_.queued()) + " waiting or running)"};
    h.checks = {read, write, queue};
    // Two failures give two lines, e.g. "database_write: disk full" and then "hash_queue: full (12
    // waiting or running)".
    for (const auto& c : h.checks) {
        if (c.ok) continue;
        h.ok = false;
        h.reason += (h.reason.empty() ? "" : "\n") + c.name + ": " + c.detail;
    }
    return h;
}

ServiceMetrics Services::metrics() const {
    ServiceMetrics m;
    m.hashQueueDepth = hashes_.queued();
    DbTiming::read(m.dbStatements, m.dbStatementSeconds);
    // Reads the pool's own counters without leasing a connection, so a pool with none free does
    // not hold this step up.
    m.pool = db_->counters();
    auto d = [](auto v) { return static_cast<double>(v); };
    m.all = {
        {"zorvik_hash_queue_depth", "gauge", "Password hashes waiting or running.",
         d(m.hashQueueDepth)},
        {"zorvik_db_leases_total", "counter", "Database connections handed to requests.",
         d(m.pool.leases)},
        {"zorvik_db_lease_timeouts_total", "counter",
         "Requests answered busy because no database connection came free in time.",
         d(m.pool.leaseTimeouts)},
        {"zorvik_db_reconnects_total", "counter",
         "Broken database connections closed and made again.", d(m.pool.reconnects)},
        {"zorvik_db_connections", "gauge", "Database connections open.", d(m.pool.open)},
        {"zorvik_db_connections_in_use", "gauge", "Database connections leased now.",
         d(m.pool.inUse)},
    };
    const VerifyCounters v = verifier_->counters();
    m.all.insert(
        m.all.end(),
        {
            {"zorvik_recordings_received_total", "counter", "Recordings uploaded for a report.",
             d(v.uploads)},
            {"zorvik_recordings_refused_total", "counter",
             "Uploads refused (unknown id, wrong type, too large, sent twice).",
             d(v.uploadsRefused)},
            {"zorvik_verified_total", "counter", "Re-plays that confirmed their report.",
             d(v.verified)},
            {"zorvik_verify_mismatch_total", "counter",
             "Re-plays that disagreed with their report.", d(v.mismatched)},
            {"zorvik_verify_refused_total", "counter",
             "Recordings refused (damaged, implausible, over a limit).", d(v.refused)},
            {"zorvik_verify_timeouts_total", "counter", "Verifiers killed at their time limit.",
             d(v.timedOut)},
            {"zorvik_verify_failures_total", "counter",
             "Verifier runs that ended without a verdict (crashes).", d(v.failures)},
            {"zorvik_verify_pending", "gauge",
             "Verifications waiting or running in the shared queue, as this server last saw it.",
             d(v.pending)},
            {"zorvik_verify_retries_total", "counter",
             "Verifications taken up again after a failed run or a lost server.", d(v.retries)},
        });
    return m;
}

// Holds its lease for the whole copy, so one connection fewer is free for others meanwhile.
void Services::backup(const std::string& path) {
    auto c = db_->lease();
    c->backupTo(path);
}

std::vector<Mail> Services::outbox(int limit) {
    auto c = db_->lease();
    return listMail(*c, limit);
}

std::optional<Mail> Services::outboxMail(std::int64_t id) {
    auto c = db_->lease();
    return findMail(*c, id);
}

}  // namespace zorvik::server
