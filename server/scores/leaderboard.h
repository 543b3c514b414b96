#pragma once
// The high-score lists: all time and the current ISO week (UTC). One entry per member,
// their best; equal scores rank by who reached them first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace zorvik::server {

inline constexpr const char* kAllTime = "all";

// "2026-W01" style, for a Unix time in UTC.
std::string isoWeek(std::int64_t unixSeconds);

// Which lists a call reads or raises: the best of every accepted report, or only of the
// reports whose recorded game a re-play confirmed.
enum class Board { All, Verified };

struct ListEntry {
    int rank = 0;
    std::string name;
    std::int64_t score = 0;
    std::int64_t reachedAt = 0;
    std::int64_t reportId = 0;  // the report that made the score
    // The verdict's first word: "verified", "pending", "not verified", "mismatch", "refused".
    std::string verdict;
    // The report's recording may be served (/api/v1/recordings/<reportId>).
    bool recording = false;
    // The level the recorded game ended on; nothing without a recording.
    std::optional<int> level;
};

std::vector<ListEntry> topList(Connection& c, const std::string& period, int limit,
                               Board board = Board::All);

// "2026-12-18", the UTC day of a Unix time.
std::string utcDay(std::int64_t unixSeconds);

// The first word of a stored verdict ("refused: the clock ran slow" -> "refused").
std::string verdictWord(const std::string& verdict);

// Whether a report's recording may be served beside a list of `board`: a confirmed game
// always; with every report listed, any recording that came and was not refused. Never a
// flagged report's.
bool recordingServed(Board board, const std::string& verdict, bool received, bool flagged);

// The recording of report `reportId` as stored (hex), when recordingServed allows it.
std::optional<std::string> servedRecordingHex(Connection& c, std::int64_t reportId, Board board);

struct Standing {
    std::int64_t score = 0;
    int rank = 0;
};
std::optional<Standing> standing(Connection& c, std::int64_t memberId, const std::string& period,
                                 Board board = Board::All);

// Raises the member's entry for `period` when `score` beats it (or there is none).
// Returns whether it was raised. Call inside the report's transaction.
bool offerScore(Connection& c, std::int64_t memberId, const std::string& period, std::int64_t score,
                std::int64_t now, std::int64_t reportId, Board board = Board::All);

}  // namespace zorvik::server
