#include "scores/leaderboard.h"

#include <cstdio>

namespace zorvik::server {
namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Both boards have the same columns; the name comes from here, never from input.
std::string table(Board b) { return b == Board::Verified ? "verified_best" : "best_scores"; }

}  // namespace

std::string isoWeek(std::int64_t t) {
    std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    const std::int64_t weekday = ((days % 7) + 7 + 3) % 7;  // Monday 0; 1970-01-01 was a Thursday
    const std::int64_t thursday = days - weekday + 3;  // the week belongs to its Thursday's year
    std::int64_t y;
    unsigned m, d;
    civil(thursday, y, m, d);
    const std::int64_t week = (thursday - daysFromCivil(y, 1, 1)) / 7 + 1;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-W%02lld", static_cast<long long>(y),
                  static_cast<long long>(week));
    return buf;
}

std::vector<ListEntry> topList(Connection& c, const std::string& period, int limit, Board board) {
    auto rows = c.query(
        "SELECT m.display_name, b.score, b.reached_at FROM " + table(board) +
            " b JOIN members m ON m.id = b.member_id "
            "WHERE b.period = ? ORDER BY b.score DESC, b.reached_at ASC, b.member_id ASC LIMIT ?",
        {period, std::int64_t{limit}});
    std::vector<ListEntry> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ListEntry e{static_cast<int>(i + 1), rows[i].text(0), rows[i].integer(1),
                    rows[i].integer(2)};
        // Equal scores share a rank.
        if (i > 0 && out.back().score == e.score) e.rank = out.back().rank;
        out.push_back(e);
    }
    return out;
}

std::optional<Standing> standing(Connection& c, std::int64_t memberId, const std::string& period,
                                 Board board) {
    auto rows = c.query("SELECT score FROM " + table(board) + " WHERE member_id = ? AND period = ?",
                        {memberId, period});
    if (rows.empty()) return std::nullopt;
    const std::int64_t score = rows[0].integer(0);
    auto above = c.query("SELECT COUNT(*) FROM " + table(board) + " WHERE period = ? AND score > ?",
                         {period, score});
    return Standing{score, static_cast<int>(above.at(0).integer(0)) + 1};
}

bool offerScore(Connection& c, std::int64_t memberId, const std::string& period, std::int64_t score,
                std::int64_t now, std::int64_t reportId, Board board) {
    const std::string t = table(board);
    auto rows = c.query(
        "INSERT INTO " + t +
            " (member_id, period, score, reached_at, report_id) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (member_id, period) DO UPDATE SET score = excluded.score, reached_at = "
            "excluded.reached_at, report_id = excluded.report_id WHERE excluded.score > " +
            t + ".score RETURNING member_id",
        {memberId, period, score, now, reportId});
    return !rows.empty();
}

}  // namespace zorvik::server
