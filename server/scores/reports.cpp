/*
 * Reads and writes the reports table, and derives a member's list entries from it again when a
 * report no longer counts. Everything runs on the connection the caller passes in and opens no
 * transaction of its own, so the caller decides which steps take effect together. The usual path
 * for withdrawing a report is to flag it, which yields the member, and then to rebuild that
 * member's entries.
 */
#include "scores/reports.h"

#include "scores/leaderboard.h"

namespace zorvik::server {

// The values are bound by position, so a new column needs its name, its placeholder and its value
// at the same place in all three lists. The flagged column is derived from the reason: an empty
// reason stores an unflagged report.
std::int64_t storeReport(Connection& c, const report::DecodedReport& d, const ReportReceipt& r) {
    const report::ReportValues& v = d.values;
    auto rows = c.query(
        "INSERT INTO reports (member_id, login, received_at, peer, computer_id, status, flagged, "
        "flag_reason, "
        "game_id, score, play_time_at_best, total_play_time, speed_figure, system_text, checksum, "
        "byte_count, "
        "score_login, score_plus_bytes, reserved, guard_value, guard_check, extra1, extra2, "
        "extra3, body_hash) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "RETURNING id",
        {r.memberId,
         v.login,
         r.receivedAt,
         r.peer,
         v.computerIdText,
         std::int64_t{r.status},
         std::int64_t{r.flagReason.empty() ? 0 : 1},
         r.flagReason,
         std::int64_t{v.gameId},
         std::int64_t{v.score},
         std::int64_t{v.playTimeAtBest},
         std::int64_t{v.totalPlayTime},
         std::int64_t{v.speedFigure},
         v.systemText,
         std::int64_t{v.checksum},
         std::int64_t{v.byteCount},
         d.scoreLogin,
         d.scorePlusBytes,
         std::int64_t{v.reserved},
         std::int64_t{v.guardValueWord},
         std::int64_t{v.guardCheckWord},
         v.extra1,
         v.extra2,
         v.extra3,
         r.bodyHash});
    return rows.at(0).integer(0);
}

// An unknown id changes nothing and is not reported to the caller.
void setReportStatus(Connection& c, std::int64_t reportId, int status) {
    c.query("UPDATE reports SET status = ? WHERE id = ?", {std::int64_t{status}, reportId});
}

// Finds a repeat of the same body by the same member from the same computer, received at `since`
// or later. With several matches the lowest id wins, so a repeat gets the status of the first one
// in that window.
std::optional<int> sameReportStatus(Connection& c, std::int64_t memberId,
                                    const std::string& bodyHash, const std::string& computerId,
                                    std::int64_t since) {
    auto rows = c.query(
        "SELECT status FROM reports WHERE member_id = ? AND body_hash = ? AND computer_id = ? "
        "AND received_at >= ? ORDER BY id LIMIT 1",
        {memberId, bodyHash, computerId, since});
    if (rows.empty()) return std::nullopt;
    return static_cast<int>(rows[0].integer(0));
}

// Covers all members and includes flagged reports. The braces fill ReportSummary by position, so
// the column order must follow its fields.
std::vector<ReportSummary> recentReports(Connection& c, int limit) {
    std::vector<ReportSummary> out;
    for (const Row& r :
         c.query("SELECT id, received_at, login, score, status, flagged, flag_reason, peer, "
                 "verdict FROM reports ORDER BY id DESC LIMIT ?",
                 {std::int64_t{limit}}))
        out.push_back({r.integer(0), r.integer(1), r.text(2), r.integer(3),
                       static_cast<int>(r.integer(4)), r.integer(5) != 0, r.text(6), r.text(7),
                       r.text(8)});
    return out;
}

std::vector<MemberReportRow> memberReports(Connection& c, std::int64_t memberId, int limit) {
    // The limit sits in the inner query, and the outer one sorts again because a join promises no
    // order.
    std::vector<MemberReportRow> out;
    // The newest few first, then their recordings: the join never sees the other reports.
    for (const Row& r : c.query("SELECT r.id, r.received_at, r.score, r.flagged, r.verdict, "
                                "CASE WHEN v.recording IS NULL THEN 0 ELSE 1 END FROM "
                                "(SELECT id, received_at, score, flagged, verdict FROM reports "
                                "WHERE member_id = ? ORDER BY id DESC LIMIT ?) r "
                                "LEFT JOIN verifications v ON v.report_id = r.id "
                                "ORDER BY r.id DESC",
                                {memberId, std::int64_t{limit}}))
        out.push_back({r.integer(0), r.integer(1), r.integer(2), r.integer(3) != 0, r.text(4),
                       r.integer(5) != 0});
    return out;
}

// Counts flagged reports too, as memberReports() lists them.
std::int64_t memberReportCount(Connection& c, std::int64_t memberId) {
    return c.query("SELECT COUNT(*) FROM reports WHERE member_id = ?", {memberId}).at(0).integer(0);
}

// Replaces an earlier reason if there was one. The lists are not touched here: an entry made by
// this report stays until rebuildBest() runs for the member returned. Nothing is returned when the
// report does not exist.
std::optional<std::int64_t> flagReport(Connection& c, std::int64_t reportId,
                                       const std::string& reason) {
    auto rows =
        c.query("UPDATE reports SET flagged = 1, flag_reason = ? WHERE id = ? RETURNING member_id",
                {reason, reportId});
    if (rows.empty()) return std::nullopt;
    return rows[0].integer(0);
}

// Deletes the member's entries for every period on both boards and offers each unflagged report
// again. Call it inside a transaction, since until the last offer the entries are absent or too
// low. A member with no unflagged report ends up with no entry.
void rebuildBest(Connection& c, std::int64_t memberId) {
    c.query("DELETE FROM best_scores WHERE member_id = ?", {memberId});
    c.query("DELETE FROM verified_best WHERE member_id = ?", {memberId});
    auto reps = c.query(
        "SELECT id, score, received_at, verdict FROM reports WHERE member_id = ? AND flagged = 0 "
        "ORDER BY id",
        {memberId});
    for (const Row& r : reps) {
        for (Board b : {Board::All, Board::Verified}) {
            if (b == Board::Verified && r.text(3) != "verified") continue;
            // The time of receipt stands in for the current time, so each score returns to its own
            // week and keeps its place among ties. Going by id matters because only a higher score
            // replaces an entry: of 500, 700, 700 the second report stays.
            offerScore(c, memberId, kAllTime, r.integer(1), r.integer(2), r.integer(0), b);
            offerScore(c, memberId, isoWeek(r.integer(2)), r.integer(1), r.integer(2), r.integer(0),
                       b);
        }
    }
}

}  // namespace zorvik::server
