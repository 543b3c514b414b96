#include "services/report_service.h"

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
    if (failures_.blocked(loginKey) || failures_.blocked(peerKey))
        return {st::kTooManyAttempts, "Too many attempts; try again later", "", "limited"};

    try {
        std::optional<Member> member;
        {
            auto c = db_.lease();
            member = findMember(*c, login);
        }
        if (!member) {
            failures_.add(peerKey);
            return {st::kUnknownLogin, "Unknown login", "", "unknown_login"};
        }
        auto ok = hashes_.verify(member->passwordHash, v.password);
        if (!ok) return {st::kUnavailable, "Server busy; try again in a minute", "", "busy"};
        if (!*ok) {
            failures_.add(loginKey);
            failures_.add(peerKey);
            return {st::kWrongPassword, "Wrong password", "", "wrong_password"};
        }
        if (!member->confirmed)
            return {st::kNotConfirmed, "Please confirm your sign-up mail first", "",
                    "not_confirmed"};

        // The checks the game's own fields allow; a report that fails them is kept for review.
        std::string flag;
        if (v.score < 0)
            flag = "tampered";
        else if (v.gameId != report::kGameId)
            flag = "game id";
        else if (d.scoreLogin != std::to_string(v.score) + v.login)
            flag = "fa mismatch";
        else if (d.scorePlusBytes != static_cast<std::int64_t>(v.score) + v.byteCount)
            flag = "fb mismatch";
        ReportOutcome out = store(d, member->id, peer, flag);
        if (flag.empty()) failures_.clear(loginKey);
        return out;
    } catch (const DatabaseError& e) {
        return {st::kUnavailable, "Server error; try again later", "", "error", e.what()};
    }
}

ReportOutcome ReportService::store(const report::DecodedReport& d, std::int64_t memberId,
                                   const std::string& peer, const std::string& flag) {
    const report::ReportValues& v = d.values;
    const std::int64_t now = unixNow();
    auto c = db_.lease();
    Transaction tx(*c);
    // Serialise reports of one member across servers so that "new best" is decided once.
    if (c->dialect() == Dialect::Postgres)
        c->query("SELECT id FROM members WHERE id = ? FOR UPDATE", {memberId});
    const int status = flag.empty() ? st::kRegistered : st::kInconsistent;
    const std::int64_t reportId = storeReport(*c, d, {memberId, peer, now, status, flag});
    if (!flag.empty()) {
        tx.commit();
        return {st::kInconsistent, "Report not accepted; kept for review", "", "flagged"};
    }
    const bool best = offerScore(*c, memberId, kAllTime, v.score, now, reportId);
    offerScore(*c, memberId, isoWeek(now), v.score, now, reportId);
    if (best) setReportStatus(*c, reportId, st::kNewBest);
    const std::string ticket =
        issueToken(*c, token_kind::kTicket, memberId, v.computerIdText, kTicketSeconds, now);
    tx.commit();
    if (best) return {st::kNewBest, "New best score registered", ticket, "new_best"};
    return {st::kRegistered, "Score registered", ticket, "registered"};
}

std::vector<ReportSummary> ReportService::recent(int limit) {
    auto c = db_.lease();
    return recentReports(*c, limit);
}

bool ReportService::flag(std::int64_t reportId, const std::string& reason) {
    auto c = db_.lease();
    Transaction tx(*c);
    auto member = flagReport(*c, reportId, reason.empty() ? std::string("by admin") : reason);
    if (!member) return false;
    rebuildBest(*c, *member);
    tx.commit();
    return true;
}

}  // namespace zorvik::server
