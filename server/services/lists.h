#pragma once
// The high-score lists as the pages show them: the top of both lists, and one member's
// standing in each.

#include <cstdint>
#include <optional>
#include <vector>

#include "scores/leaderboard.h"
#include "storage/database.h"

namespace zorvik::server {

struct TopLists {
    std::vector<ListEntry> allTime, thisWeek;
};

struct MemberStandings {
    std::optional<Standing> allTime, thisWeek;
};

class ListService {
public:
    explicit ListService(Database& db, Board board = Board::All) : db_(db), board_(board) {}
    TopLists top(int limit);
    MemberStandings standings(std::int64_t memberId);

private:
    Database& db_;
    Board board_;  // the lists = "verified" | "all" setting
};

}  // namespace zorvik::server
