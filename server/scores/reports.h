#pragma once
// The stored score reports: every report received is kept, flagged or not, beside the
// lists it may raise.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/form.h"
#include "storage/database.h"

namespace zorvik::server {

// What the report's own fields do not say: who sent it, when, and what became of it.
struct ReportReceipt {
    std::int64_t memberId = 0;
    std::string peer;
    std::int64_t receivedAt = 0;
    int status = 0;
    std::string flagReason;  // empty: not flagged
    std::string bodyHash;    // of the body as sent, to know it when it comes again
};

// Stores one decoded report; returns its id.
std::int64_t storeReport(Connection& c, const report::DecodedReport& d, const ReportReceipt& r);
void setReportStatus(Connection& c, std::int64_t reportId, int status);

// The status of the member's report with this body hash and computer id received at or after
// `since`, if there is one.
std::optional<int> sameReportStatus(Connection& c, std::int64_t memberId,
                                    const std::string& bodyHash, const std::string& computerId,
                                    std::int64_t since);

struct ReportSummary {
    std::int64_t id = 0;
    std::int64_t receivedAt = 0;
    std::string login;
    std::int64_t score = 0;
    int status = 0;
    bool flagged = false;
    std::string flagReason;
    std::string peer;
    std::string verdict;  // of its re-play: "not verified", "pending", "verified", …
};
// Newest first.
std::vector<ReportSummary> recentReports(Connection& c, int limit);

// One member's own reports, as their page lists them.
struct MemberReportRow {
    std::int64_t id = 0;
    std::int64_t receivedAt = 0;
    std::int64_t score = 0;
    bool flagged = false;
    std::string verdict;  // as stored: "not verified", "pending", "verified", "mismatch: …", …
    bool received = false;  // its recording came
};
// The member's newest `limit` reports, newest first, and how many they have in all.
std::vector<MemberReportRow> memberReports(Connection& c, std::int64_t memberId, int limit);
std::int64_t memberReportCount(Connection& c, std::int64_t memberId);

// Flags a report; returns its member, or nothing when there is no such report.
std::optional<std::int64_t> flagReport(Connection& c, std::int64_t reportId,
                                       const std::string& reason);
// Rebuilds the member's list entries from the reports that are not flagged.
void rebuildBest(Connection& c, std::int64_t memberId);

}  // namespace zorvik::server
