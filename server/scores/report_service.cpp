/*
 * Turns one posted body into a stored report and an answer for the game. The cheap refusals come
 * first: decoding, then the failure limits, then the member lookup, and only then the password
 * hash. A report from a confirmed member is stored even when its fields contradict each other, but
 * then it touches no list and earns no ticket. For a consistent one, the report row, both list
 * entries, the final status and the ticket are written in one transaction.
 */
#include "scores/report_service.h"

#include "members/members.h"
#include "report/form.h"
#include "report/protocol.h"
#include "scores/leaderboard.h"

namespace zorvik::server {

namespace st = report::status;

ReportOutcome ReportService::take(const std::string& body, const std::string& peer) {
    const report::DecodedReport d = report::decodeBody(body, config_.key);
    if (!d.ok())
        return {st::kMalformed,
                "Malformed report: " + std::string(report::errorText(d.error)) +
                    (d.field.empty() ? "" : " (" + d.field + ")"),
                "", "malformed"};
    const report::ReportValues& v = d.values;
    const std::string login = normalLogin(v.login);
    const std::string loginKey = "login:" + login, peerKey = "peer:" + peer;
    // Limited by login and by peer, so neither many peers on one login nor one peer trying many
    // logins goes uncounted.
    if (failures_.blocked(loginKey) || failures_.blocked(peerKey))
        return {st::kTooManyAttempts, "Too many attempts; try again later", "", "limited"};

    std::optional<Member> member;
    {
        // The lease ends with this block, so no database connection is held while the password is
        // hashed.
        auto c = db_.lease();
        member = findMember(*c, login);
    }
    if (!member) {
        failures_.add(peerKey);
        return {st::kUnknownLogin, "Unknown login", "", "unknown_login"};
    }
    auto ok = hashes_.verify(member->passwordHash, v.password);
    // No result means that the password was not checked at all, so this counts as no failure
    // against anyone.
    if (!ok) return {st::kUnavailable, "Server busy; try again in a minute", "", "busy"};
    if (!*ok) {
        failures_.add(loginKey);
        failures_.add(peerKey);
        return {st::kWrongPassword, "Wrong password", "", "wrong_password"};
    }
    // Asked only after the password matched, so that others do not learn the state of the account.
    if (!member->confirmed)
        return {st::kNotConfirmed, "Please confirm your sign-up mail first", "", "not_confirmed"};

    // The checks the game's own fields allow; a report that fails them is kept for review.
    std::string flag;
    // The first check that fails names the flag. For score 1200, login "ann" and byte count 300
    // the two derived fields must be "1200ann" and 1500; the login is taken as sent, not
    // normalised, and the sum is made in 64 bits so that it cannot overflow.
    if (v.score < 0)
        flag = "tampered";
    else if (v.gameId != report::kGameId)
        flag = "game id";
    else if (d.scoreLogin != std::to_string(v.score) + v.login)
        flag = "fa mismatch";
    else if (d.scorePlusBytes != static_cast<std::int64_t>(v.score) + v.byteCount)
        flag = "fb mismatch";

    const std::int64_t now = unixNow();
    auto c = db_.lease();
    Transaction tx(*c);
    // Serialise reports of one member across servers so that "new best" is decided once.
    if (c->dialect() == Dialect::Postgres)
        c->query("SELECT id FROM members WHERE id = ? FOR UPDATE", {member->id});
    int status = flag.empty() ? st::kRegistered : st::kInconsistent;
    auto rows = c->query(
        "INSERT INTO reports (member_id, login, received_at, peer, computer_id, status, flagged, "
        "flag_reason, "
        "game_id, score, play_time_at_best, total_play_time, speed_figure, system_text, checksum, "
        "byte_count, "
        "score_login, score_plus_bytes, reserved, guard_value, guard_check, extra1, extra2, "
        "extra3) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING "
        "id",
        {member->id,
         v.login,
         now,
         peer,
         v.computerIdText,
         std::int64_t{status},
         std::int64_t{flag.empty() ? 0 : 1},
         flag,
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
         v.extra3});
    const std::int64_t reportId = rows.at(0).integer(0);
    // The commit is needed here as well, or the report meant for review would not be kept.
    if (!flag.empty()) {
        tx.commit();
        return {st::kInconsistent, "Report not accepted; kept for review", "", "flagged"};
    }
    // Only the all-time list decides "new best"; a raised weekly entry alone still answers as
    // registered. The report is inserted before this because both entries store its id, which is
    // why its status may need the update below.
    const bool best = offerScore(*c, member->id, kAllTime, v.score, now, reportId);
    offerScore(*c, member->id, isoWeek(now), v.score, now, reportId);
    if (best) {
        status = st::kNewBest;
        c->query("UPDATE reports SET status = ? WHERE id = ?", {std::int64_t{status}, reportId});
    }
    const std::string ticket =
        issueToken(*c, token_kind::kTicket, member->id, v.computerIdText, kTicketSeconds, now);
    tx.commit();
    // Cleared only once the report is committed. The peer's count stays, so one good login does
    // not wipe out its failures on others.
    failures_.clear(loginKey);
    if (best) return {st::kNewBest, "New best score registered", ticket, "new_best"};
    return {st::kRegistered, "Score registered", ticket, "registered"};
}

}  // namespace zorvik::server
