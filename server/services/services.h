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
#include "members/rate_limit.h"
#include "services/accounts.h"
#include "services/lists.h"
#include "services/report_service.h"
#include "storage/database.h"

namespace zorvik::server {

// Starts what the services need before anything else runs (libsodium); false when it
// cannot start.
bool servicesInit();

// What /healthz says: ok, or the reason it is not.
struct Health {
    bool ok = true;
    std::string reason;
};

// The counters /metrics prints.
struct ServiceMetrics {
    int hashQueueDepth = 0;
    std::uint64_t dbStatements = 0;
    double dbStatementSeconds = 0;
};

class Services {
public:
    // Serve starts the mail worker (when a relay is set) and opens the configured pool;
    // Admin opens one connection and sends no mail.
    enum class Role { Serve, Admin };
    // Opens the database and brings its schema up to date. Throws std::runtime_error.
    Services(const Config& config, Role role);
    ~Services();

    int schemaVersion() const { return schemaVersion_; }
    Health health();
    ServiceMetrics metrics() const;

    std::vector<Mail> outbox(int limit);
    std::optional<Mail> outboxMail(std::int64_t id);

private:
    const Config& config_;
    std::unique_ptr<Database> db_;
    int schemaVersion_ = 0;
    HashPool hashes_;
    RateLimiter failures_;
    std::unique_ptr<MailWorker> mailer_;

public:
    ListService lists;
    ReportService reports;
    AccountService accounts;
};

}  // namespace zorvik::server
