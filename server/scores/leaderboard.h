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
};

std::vector<ListEntry> topList(Connection& c, const std::string& period, int limit,
                               Board board = Board::All);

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
