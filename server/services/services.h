#pragma once
// Everything below the pages, built once: the database pool, the hash workers, the limits,
// the mail worker and the services on them. The HTTP layer and the admin commands hold one
// of these and nothing of storage.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "mail/outbox.h"
#include "members/hash_pool.h"
#include "services/accounts.h"
#include "services/lists.h"
#include "services/member_reports.h"
#include "services/report_service.h"
#include "storage/database.h"
#include "verify/verifier_pool.h"

namespace zorvik::server {

// Starts what the services need before anything else runs (libsodium); false when it
// cannot start.
bool servicesInit();

// Thrown by the calls that answer no result of their own (the session's member, the lists)
// when no database connection came free in time, or the database cannot be reached now
// (ServiceUnreachable, whose what() holds the database's words): the page answers 503.
using ServiceBusy = DatabaseBusy;
using ServiceUnreachable = DatabaseUnreachable;
// Any other database failure; what() holds the database's own words.
using ServiceError = DatabaseError;

// What /healthz says. Each check: the database answers a read, the database takes a write,
// the hash queue has room (later: the verifier pool).
struct HealthCheck {
    std::string name;  // "database_read", "database_write", "hash_queue"
    bool ok = true;
    std::string detail;  // why not, in the words of what failed
};
struct Health {
    bool ok = true;
    std::string reason;  // the failed checks, one "name: detail" a line; empty when ok
    std::vector<HealthCheck> checks;
};

// One figure for /metrics, in the Prometheus text form's terms.
struct Metric {
    std::string name;  // e.g. "zorvik_db_lease_timeouts_total"
    std::string type;  // "counter" or "gauge"
    std::string help;
    double value = 0;
};

// The counters /metrics prints. `all` lists every one of them with its name and help, so
// that a new counter shows without a change to the page.
struct ServiceMetrics {
    int hashQueueDepth = 0;
    std::uint64_t dbStatements = 0;
    double dbStatementSeconds = 0;
    PoolCounters pool;
    std::vector<Metric> all;
};

class Services {
public:
    // Serve starts the mail worker (when a relay is set) and opens the configured pool;
    // Admin opens one connection and sends no mail.
    enum class Role { Serve, Admin };
    // Opens the database and brings its schema up to date. Throws std::runtime_error.
    Services(const Config& config, Role role);
    ~Services();
    Services(const Services&) = delete;

    // Copies a SQLite database into a new file while it is in use (the online backup).
    // Throws ServiceError, with a pointer to pg_dump for PostgreSQL.
    void backup(const std::string& path);

    int schemaVersion() const { return schemaVersion_; }
    // The HTTP layer has bound `port`: links in mails point there unless public_url says
    // otherwise. Says on stderr which base the mails use.
    void listeningOn(int port);
    Health health();
    ServiceMetrics metrics() const;

    std::vector<Mail> outbox(int limit);
    std::optional<Mail> outboxMail(std::int64_t id);

private:
    const Config& config_;
    std::unique_ptr<Database> db_;
    int schemaVersion_ = 0;
    HashPool hashes_;
    std::unique_ptr<MailWorker> mailer_;
    std::unique_ptr<VerifierPool> verifier_;

public:
    ListService lists;
    MemberReportService memberReports;
    ReportService reports;
    AccountService accounts;
    RecordingService recordings;
};

}  // namespace zorvik::server
