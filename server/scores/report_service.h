#pragma once
// Takes one posted score report: decode, check, authenticate, store with the list update,
// and say what to answer.

#include <cstdint>
#include <string>

#include "config/config.h"
#include "members/hash_pool.h"
#include "members/rate_limit.h"
#include "storage/database.h"

namespace zorvik::server {

struct ReportOutcome {
    int status = 0;
    std::string message;
    std::string ticket;   // for statuses 0 and 1
    std::string outcome;  // short name for metrics and the log
};

inline constexpr std::int64_t kTicketSeconds = 600;

class ReportService {
public:
    ReportService(const Config& config, Database& db, HashPool& hashes, RateLimiter& failures)
        : config_(config), db_(db), hashes_(hashes), failures_(failures) {}

    ReportOutcome take(const std::string& body, const std::string& peer);

private:
    const Config& config_;
    Database& db_;
    HashPool& hashes_;
    RateLimiter& failures_;
};

}  // namespace zorvik::server
