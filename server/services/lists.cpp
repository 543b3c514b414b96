#include "services/lists.h"

namespace zorvik::server {

TopLists ListService::top(int limit) {
    auto c = db_.lease();
    TopLists out;
    out.allTime = topList(*c, kAllTime, limit, board_);
    out.thisWeek = topList(*c, isoWeek(unixNow()), limit, board_);
    return out;
}

MemberStandings ListService::standings(std::int64_t memberId) {
    auto c = db_.lease();
    MemberStandings out;
    out.allTime = standing(*c, memberId, kAllTime, board_);
    out.thisWeek = standing(*c, memberId, isoWeek(unixNow()), board_);
    return out;
}

}  // namespace zorvik::server
