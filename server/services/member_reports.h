#pragma once
// A member's own reports as their page shows them: each with what became of it, in the
// player's words rather than the verifier's.

#include <cstdint>
#include <string>
#include <vector>

#include "scores/leaderboard.h"
#include "storage/database.h"

namespace zorvik::server {

// What a stored verdict means to the player who sent the report.
struct PlayerVerdict {
    // "verified", "pending", "not verified", "mismatch", "refused" (a flagged report is
    // "refused" too: it never reaches the lists).
    std::string word;
    std::string text;  // e.g. "not verified: the re-played game ends at 1530"
};
PlayerVerdict playerVerdict(const std::string& stored, bool flagged);

struct MemberReport {
    std::int64_t id = 0;
    std::int64_t receivedAt = 0;
    std::int64_t score = 0;
    PlayerVerdict verdict;
    bool recording = false;  // served at /api/v1/recordings/<id>, as a list entry's
};

struct MemberReports {
    std::vector<MemberReport> newest;  // newest first
    std::int64_t total = 0;            // every report of the member, shown or not
};

class MemberReportService {
public:
    // A page shows this many; a member with thousands of reports still gets a small page.
    static constexpr int kShown = 20;

    // `board`: the lists = "verified" | "all" setting, which decides whose recordings are
    // served.
    MemberReportService(Database& db, Board board) : db_(db), board_(board) {}
    MemberReports recent(std::int64_t memberId, int limit = kShown);

private:
    Database& db_;
    Board board_;
};

}  // namespace zorvik::server
