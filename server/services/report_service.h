#pragma once
// Takes one posted score report: decode, check, authenticate, store with the list update,
// and say what to answer. The admin's report commands live here too.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "members/attempts.h"
#include "members/hash_pool.h"
#include "scores/reports.h"
#include "storage/database.h"

namespace zorvik::server {

struct ReportOutcome {
    ReportOutcome(int st = 0, std::string msg = {}, std::string tk = {}, std::string name = {},
                  std::string err = {})
        : status(st),
          message(std::move(msg)),
          ticket(std::move(tk)),
          outcome(std::move(name)),
          error(std::move(err)) {}
    int status;
    std::string message;
    std::string ticket;   // for statuses 0 and 1
    std::string outcome;  // short name for metrics and the log
    std::string error;    // the database's own words when outcome is "error", for the log
    std::string upload;   // for statuses 0 and 1: the id the recording is sent with
};

inline constexpr std::int64_t kTicketSeconds = 600;

class ReportService {
public:
    ReportService(const Config& config, Database& db, HashPool& hashes)
        : config_(config), db_(db), hashes_(hashes) {}

    // Never throws for the database: a failure is the "unavailable" answer.
    ReportOutcome take(const std::string& body, const std::string& peer);

    std::vector<ReportSummary> recent(int limit);
    // Flags a report and rebuilds its member's list entries; false when there is no such
    // report.
    bool flag(std::int64_t reportId, const std::string& reason);

private:
    ReportOutcome store(const report::DecodedReport& d, const std::string& bodyHash,
                        std::int64_t memberId, const std::string& peer, const std::string& flag,
                        const std::vector<std::string>& attemptKeys);
    const Config& config_;
    Database& db_;
    HashPool& hashes_;
};

}  // namespace zorvik::server
