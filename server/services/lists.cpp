/*
 * Reads the high-score lists, each call on one leased connection. All-time and weekly lists come
 * from the same query under a different period, and board_ is passed along each time so that
 * lists, standings and recordings follow one setting.
 */
#include "services/lists.h"

#include "verify/queue.h"

namespace zorvik::server {

TopLists ListService::top(int limit) {
    auto c = db_.lease();
    TopLists out;
    out.allTime = topList(*c, kAllTime, limit, board_);
    out.thisWeek = topList(*c, isoWeek(unixNow()), limit, board_);
    return out;
}

std::vector<ListEntry> ListService::allTime(int limit) {
    auto c = db_.lease();
    return topList(*c, kAllTime, limit, board_);
}

std::vector<ListEntry> ListService::thisWeek(int limit, std::string& week) {
    // Taken once for both caption and query, so they agree even as the week turns.
    week = isoWeek(unixNow());
    auto c = db_.lease();
    return topList(*c, week, limit, board_);
}

std::optional<std::string> ListService::recording(std::int64_t reportId) {
    auto c = db_.lease();
    auto hex = servedRecordingHex(*c, reportId, board_);
    if (!hex) return std::nullopt;
    return fromHex(*hex);
}

MemberStandings ListService::standings(std::int64_t memberId) {
    auto c = db_.lease();
    MemberStandings out;
    out.allTime = standing(*c, memberId, kAllTime, board_);
    out.thisWeek = standing(*c, memberId, isoWeek(unixNow()), board_);
    return out;
}

}  // namespace zorvik::server
