#pragma once
// The high-score lists as the pages and the API show them: the top of both lists, one
// member's standing in each, and the recordings a list may link to.

#include <cstdint>
#include <optional>
#include <string>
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
    std::vector<ListEntry> allTime(int limit);
    // This ISO week's list; `week` gets the week's name ("2026-W51").
    std::vector<ListEntry> thisWeek(int limit, std::string& week);
    MemberStandings standings(std::int64_t memberId);
    // The recording's bytes of report `reportId`, when an entry of these lists may link to
    // it (ListEntry::recording); nothing for any other report.
    std::optional<std::string> recording(std::int64_t reportId);
    Board board() const { return board_; }

private:
    Database& db_;
    Board board_;  // the lists = "verified" | "all" setting
};

}  // namespace zorvik::server
