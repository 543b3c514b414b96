/*
 * Keeps one best score per member and period in each of two tables, and reads them back as ranked
 * lists. A period is either the all-time key or an ISO week computed here with plain integer
 * calendar arithmetic, so no time zone setting plays a part. Writing is a single conditional
 * upsert; reading joins the entry to its report and recording, and one shared rule decides whether
 * that recording may be handed out, both in the list and on download.
 */
#include "scores/leaderboard.h"

#include <cstdio>

namespace zorvik::server {
namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Counts from 0000-03-01 instead, so that a leap day falls at the end of its year. Day 0
    // becomes 719468: era 4, day 135080 of the era, year 369 of it, day 306 of that year, which
    // gives month index 10 and so 1 January. The year is then 1969, counted from March, and the
    // last step makes it 1970.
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
    // The inverse of civil(): January and February belong to the year that began the March before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Both boards have the same columns; the name comes from here, never from input.
std::string table(Board b) { return b == Board::Verified ? "verified_best" : "best_scores"; }

// The level in a stored recording's header (hex digits): the signed little-endian word at
// byte 52. Nothing when the upload does not even begin as a recording.
std::optional<int> recordedLevel(const std::string& hex) {
    if (hex.size() < 112 || hex.compare(0, 8, "5a56521a") != 0) return std::nullopt;
    std::uint32_t v = 0;
    // Walks the four bytes from last to first, since the highest one is stored last: "05000000"
    // gives 5. Hex digits 104 to 111 are bytes 52 to 55, so the 112 digits that topList() selects
    // are just enough. An uppercase digit yields no level.
    for (std::size_t i = 104 + 8; i > 104; i -= 2) {
        unsigned byte = 0;
        for (std::size_t k = i - 2; k < i; ++k) {
            const char ch = hex[k];
            const int n = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                   : -1;
            if (n < 0) return std::nullopt;
            byte = byte * 16 + static_cast<unsigned>(n);
        }
        v = (v << 8) | byte;
    }
    return static_cast<int>(v);
}

}  // namespace

std::string isoWeek(std::int64_t t) {
    // Rounds down before 1970 too: t = -1 is day -1, where plain division would give day 0.
    std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    const std::int64_t weekday = ((days % 7) + 7 + 3) % 7;  // Monday 0; 1970-01-01 was a Thursday
    const std::int64_t thursday = days - weekday + 3;  // the week belongs to its Thursday's year
    std::int64_t y;
    unsigned m, d;
    civil(thursday, y, m, d);
    // Friday 2027-01-01 has its Thursday on 2026-12-31, which is 364 days after 1 January, so the
    // week is 364 / 7 + 1 = 53 and the result "2026-W53".
    const std::int64_t week = (thursday - daysFromCivil(y, 1, 1)) / 7 + 1;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-W%02lld", static_cast<long long>(y),
                  static_cast<long long>(week));
    return buf;
}

std::vector<ListEntry> topList(Connection& c, const std::string& period, int limit, Board board) {
    // The level comes from the recording's header, so that the list needs no column of its
    // own and shows what the re-play checked.
    auto rows = c.query(
        "SELECT m.display_name, b.score, b.reached_at, b.report_id, r.verdict, r.flagged, "
        "CASE WHEN v.recording IS NULL THEN 0 ELSE 1 END, substr(v.recording, 1, 112) FROM " +
            table(board) +
            " b JOIN members m ON m.id = b.member_id LEFT JOIN reports r ON r.id = b.report_id "
            "LEFT JOIN verifications v ON v.report_id = b.report_id "
            "WHERE b.period = ? ORDER BY b.score DESC, b.reached_at ASC, b.member_id ASC LIMIT ?",
        {period, std::int64_t{limit}});
    std::vector<ListEntry> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        ListEntry e;
        // The position in the list, replaced below by the rank of the entry before on a tie: 900,
        // 900, 800 rank 1, 1, 3, the same ranks that standing() computes.
        e.rank = static_cast<int>(i + 1);
        e.name = r.text(0);
        e.score = r.integer(1);
        e.reachedAt = r.integer(2);
        e.reportId = r.integer(3);
        const std::string verdict = r.isNull(4) ? "not verified" : r.text(4);
        e.verdict = verdictWord(verdict);
        const bool received = r.integer(6) != 0;
        e.recording = recordingServed(board, verdict, received, !r.isNull(5) && r.integer(5) != 0);
        if (received) e.level = recordedLevel(r.text(7));
        // Equal scores share a rank.
        if (i > 0 && out.back().score == e.score) e.rank = out.back().rank;
        out.push_back(std::move(e));
    }
    return out;
}

std::string utcDay(std::int64_t t) {
    std::int64_t y;
    unsigned m, d;
    civil(t >= 0 ? t / 86400 : (t - 86399) / 86400, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buf;
}

// Without a colon find() gives npos and the whole text stays, so "not verified" keeps both its
// words.
std::string verdictWord(const std::string& verdict) { return verdict.substr(0, verdict.find(':')); }

bool recordingServed(Board board, const std::string& verdict, bool received, bool flagged) {
    if (!received || flagged) return false;
    // A refused recording is a damaged, forged or copied file: a copy of another member's
    // game would be shown under the copier's name.
    if (verdict.starts_with("refused")) return false;
    // The full stored verdict is compared here, not its first word. On the list of all reports a
    // pending or mismatched game passes as well.
    return board == Board::All || verdict == "verified";
}

std::optional<std::string> servedRecordingHex(Connection& c, std::int64_t reportId, Board board) {
    auto rows = c.query(
        "SELECT r.verdict, r.flagged, v.recording FROM reports r JOIN verifications v ON "
        "v.report_id = r.id WHERE r.id = ? AND v.recording IS NOT NULL",
        {reportId});
    if (rows.empty() || !recordingServed(board, rows[0].text(0), true, rows[0].integer(1) != 0))
        return std::nullopt;
    return rows[0].text(2);
}

std::optional<Standing> standing(Connection& c, std::int64_t memberId, const std::string& period,
                                 Board board) {
    auto rows = c.query("SELECT score FROM " + table(board) + " WHERE member_id = ? AND period = ?",
                        {memberId, period});
    if (rows.empty()) return std::nullopt;
    const std::int64_t score = rows[0].integer(0);
    // Only strictly higher scores count, so equal scores share a rank: with two members above,
    // everyone on this score is third.
    auto above = c.query("SELECT COUNT(*) FROM " + table(board) + " WHERE period = ? AND score > ?",
                         {period, score});
    return Standing{score, static_cast<int>(above.at(0).integer(0)) + 1};
}

bool offerScore(Connection& c, std::int64_t memberId, const std::string& period, std::int64_t score,
                std::int64_t now, std::int64_t reportId, Board board) {
    const std::string t = table(board);
    // Insert and comparison are one statement, which relies on (member_id, period) being unique.
    // RETURNING gives a row only when something was written: offering 500 against a stored 500
    // changes nothing, returns false and leaves the earlier reached_at in place, which is what
    // decides the order among ties.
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
