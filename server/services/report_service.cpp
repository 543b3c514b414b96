#include "services/report_service.h"

#include "members/attempts.h"
#include "members/crypto.h"
#include "members/members.h"
#include "report/form.h"
#include "report/protocol.h"
#include "scores/leaderboard.h"
#include "services/limits.h"
#include "verify/queue.h"

namespace zorvik::server {

namespace st = report::status;

namespace {

constexpr std::int64_t kSameReportSeconds = 24 * 3600;

ReportOutcome answerFor(int status, std::string ticket, const char* outcome) {
    switch (status) {
        case st::kNewBest: return {status, "New best score registered", std::move(ticket), outcome};
        case st::kRegistered: return {status, "Score registered", std::move(ticket), outcome};
        default: return {st::kInconsistent, "Report not accepted; kept for review", "", outcome};
    }
}

}  // namespace

ReportOutcome ReportService::take(const std::string& body, const std::string& peer) {
    const report::DecodedReport d = report::decodeBody(body, config_.key);
    if (!d.ok())
        return {st::kMalformed,
                "Malformed report: " + std::string(report::errorText(d.error)) +
                    (d.field.empty() ? "" : " (" + d.field + ")"),
                "", "malformed"};
    const report::ReportValues& v = d.values;
    const std::string login = normalLogin(v.login);
    const std::vector<std::string> keys = passwordAttemptKeys(peer, login);

    bool counted = false;  // an attempt is counted and not settled yet (store() settles it)
    try {
        std::optional<Member> member;
        {
            auto c = db_.lease();
            // Counted before the hash: a burst of guesses all count, however fast they come.
            if (!takePasswordAttempt(*c, config_, keys, unixNow()))
                return {st::kTooManyAttempts, "Too many attempts; try again later", "", "limited"};
            member = findMember(*c, login);
        }
        if (!member) return {st::kUnknownLogin, "Unknown login", "", "unknown_login"};
        counted = true;
        auto ok = hashes_.verify(member->passwordHash, v.password);
        if (!ok) {
            giveBackPasswordAttempt(db_, keys);
            return {st::kUnavailable, "Server busy; try again in a minute", "", "busy"};
        }
        if (!*ok) return {st::kWrongPassword, "Wrong password", "", "wrong_password"};
        if (!member->confirmed) {
            auto c = db_.lease();
            settleAttempt(*c, {keys[1]}, {keys[0]});
            return {st::kNotConfirmed, "Please confirm your sign-up mail first", "",
                    "not_confirmed"};
        }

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
        return store(d, tokenHash(body), member->id, peer, flag, keys);
    } catch (const DatabaseUnreachable& e) {
        if (counted) giveBackPasswordAttempt(db_, keys);
        return {st::kUnavailable, "Server busy; try again in a minute", "", "busy", e.what()};
    } catch (const DatabaseBusy&) {
        if (counted) giveBackPasswordAttempt(db_, keys);
        return {st::kUnavailable, "Server busy; try again in a minute", "", "busy"};
    } catch (const DatabaseError& e) {
        if (counted) giveBackPasswordAttempt(db_, keys);
        return {st::kUnavailable, "Server error; try again later", "", "error", e.what()};
    }
}

ReportOutcome ReportService::store(const report::DecodedReport& d, const std::string& bodyHash,
                                   std::int64_t memberId, const std::string& peer,
                                   const std::string& flag, const std::vector<std::string>& keys) {
    const report::ReportValues& v = d.values;
    const std::int64_t now = unixNow();
    auto c = db_.lease();
    Transaction tx(*c);
    // Serialise reports of one member across servers so that "new best" is decided once.
    if (c->dialect() == Dialect::Postgres)
        c->query("SELECT id FROM members WHERE id = ? FOR UPDATE", {memberId});
    // The right password: this pair starts afresh, the address gets its attempt back.
    settleAttempt(*c, {keys[1]}, {keys[0]});
    // The same report again (a resend, or a replay of a captured one) gets the first one's
    // answer, but is neither stored nor ranked again, and opens no new member-page session.
    if (auto same =
            sameReportStatus(*c, memberId, bodyHash, v.computerIdText, now - kSameReportSeconds)) {
        tx.commit();
        return answerFor(*same, "", "duplicate");
    }
    const int status = flag.empty() ? st::kRegistered : st::kInconsistent;
    const std::int64_t reportId = storeReport(*c, d, {memberId, peer, now, status, flag, bodyHash});
    if (!flag.empty()) {
        tx.commit();
        return answerFor(st::kInconsistent, "", "flagged");
    }
    const bool best = offerScore(*c, memberId, kAllTime, v.score, now, reportId);
    offerScore(*c, memberId, isoWeek(now), v.score, now, reportId);
    if (best) setReportStatus(*c, reportId, st::kNewBest);
    const std::string ticket =
        issueToken(*c, token_kind::kTicket, memberId, v.computerIdText, kTicketSeconds, now);
    // The recording of the game comes in a second request with this id; until it does, the
    // report stands "not verified".
    const std::string upload = randomToken();
    expectRecording(*c, reportId, tokenHash(upload), now);
    tx.commit();
    ReportOutcome out = best ? answerFor(st::kNewBest, ticket, "new_best")
                             : answerFor(st::kRegistered, ticket, "registered");
    out.upload = upload;
    return out;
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
