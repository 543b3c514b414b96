#include "services/services.h"

#include "members/crypto.h"

namespace zorvik::server {

bool servicesInit() { return cryptoInit(); }

Services::Services(const Config& config, Role role)
    : config_(config),
      db_(Database::open(config.database, role == Role::Serve ? config.dbPool : 1)),
      schemaVersion_(db_->migrate()),
      hashes_(config.hashThreads, config.hashQueue, config.argonOps, config.argonMemKiB),
      failures_(config.loginFailures, config.failureWindowSeconds),
      mailer_(role == Role::Serve && !config.smtpUrl.empty()
                  ? std::make_unique<MailWorker>(*db_, config.smtpUrl, config.mailFrom)
                  : nullptr),
      lists(*db_),
      reports(config, *db_, hashes_, failures_),
      accounts(config, *db_, hashes_, failures_, mailer_.get()) {}

Services::~Services() = default;

Health Services::health() {
    try {
        auto c = db_->lease();
        c->query("SELECT 1");
        return {};
    } catch (const DatabaseError&) {
        return {false, "database unavailable"};
    }
}

ServiceMetrics Services::metrics() const {
    ServiceMetrics m;
    m.hashQueueDepth = hashes_.queued();
    DbTiming::read(m.dbStatements, m.dbStatementSeconds);
    return m;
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
