#include "services/lists.h"

namespace zorvik::server {

TopLists ListService::top(int limit) {
    auto c = db_.lease();
    TopLists out;
    out.allTime = topList(*c, kAllTime, limit);
    out.thisWeek = topList(*c, isoWeek(unixNow()), limit);
    return out;
}

MemberStandings ListService::standings(std::int64_t memberId) {
    auto c = db_.lease();
    MemberStandings out;
    out.allTime = standing(*c, memberId, kAllTime);
    out.thisWeek = standing(*c, memberId, isoWeek(unixNow()));
    return out;
}

}  // namespace zorvik::server
