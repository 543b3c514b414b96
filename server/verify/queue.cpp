/*
 * Moves each report's verification through its states in the database, from the upload of a
 * recording to the verdict shown with the report. An upload turns the awaiting row into a pending
 * one, a claim leases it to one server and hands out a job, and that server then stores a verdict
 * or gives the claim back. Changes that touch both the verification and its report run in one
 * transaction, so the two tables agree. A claim is held by the owner's name in the row, and giving
 * a verdict or returning the job has no effect once that name has changed.
 */
#include "verify/queue.h"

#include "members/crypto.h"
#include "scores/leaderboard.h"
#include "scores/reports.h"

namespace zorvik::server {

// Sets only the id, the hash and the deadline; the other columns take the table's defaults. With
// `now` at 1000 the upload is good until 4600, that second included, as attachRecording refuses
// only a deadline below its own `now`.
void expectRecording(Connection& c, std::int64_t reportId, const std::string& uploadHash,
                     std::int64_t now) {
    c.query(
        "INSERT INTO verifications (report_id, upload_hash, upload_expires_at) VALUES (?, ?, ?)",
        {reportId, uploadHash, now + kUploadSeconds});
}

// The early returns come before any write, so leaving the transaction without a commit loses
// nothing.
Attached attachRecording(Connection& c, const std::string& uploadHash, const std::string& bytes,
                         std::int64_t now) {
    Transaction tx(c);
    // On Postgres the row is locked until the commit: of two uploads with the same id, the second
    // waits, then finds the state changed and gets Already.
    auto rows = c.query(std::string("SELECT report_id, state, upload_expires_at FROM "
                                    "verifications WHERE upload_hash = ?") +
                            (c.dialect() == Dialect::Postgres ? " FOR UPDATE" : ""),
                        {uploadHash});
    if (rows.empty()) return {};
    const std::int64_t reportId = rows[0].integer(0);
    // Tested before the deadline, so an upload repeated late still hears that its recording came,
    // not that the id is unknown.
    if (rows[0].text(1) != "awaiting") return {Attached::Result::Already, reportId};
    if (rows[0].integer(2) < now) return {};
    // A recording proves the game of one report: the same game again (another member's, or
    // the same member's twice) proves nothing new.
    const std::string gameHash = tokenHash(bytes);
    auto same = c.query(
        "SELECT report_id FROM verifications WHERE recording_hash = ? AND report_id <> ? LIMIT 1",
        {gameHash, reportId});
    std::string verdict = verdict::kPending;
    std::string state = "pending";
    if (!same.empty()) {
        verdict = "refused: the same game was registered before (report " + same[0].text(0) + ")";
        state = "done";
    }
    // The bytes are kept as hex text, and for a refused copy as well, so requeue can still have it
    // re-played.
    c.query(
        "UPDATE verifications SET state = ?, recording = ?, recording_hash = ?, uploaded_at = ? "
        "WHERE report_id = ?",
        {state, toHex(bytes), gameHash, now, reportId});
    c.query("UPDATE reports SET verdict = ? WHERE id = ?", {verdict, reportId});
    tx.commit();
    return {same.empty() ? Attached::Result::Pending : Attached::Result::SameGame, reportId};
}

// First closes up to 16 verifications that have used up their tries, then leases one that is due.
// Both look only at rows whose lease has run out, so a last try still under way is not cut off.
std::optional<Job> claimVerification(Connection& c, const std::string& owner, std::int64_t now,
                                     std::int64_t leaseSeconds, int maxAttempts) {
    Transaction tx(c);
    const bool pg = c.dialect() == Dialect::Postgres;
    // Tried often enough: each try ended without a verdict (a crash, a lost server).
    auto spent = c.query(
        std::string("SELECT report_id, attempts FROM verifications WHERE state = 'pending' AND "
                    "lease_until <= ? AND attempts >= ? ORDER BY report_id LIMIT 16") +
            (pg ? " FOR UPDATE SKIP LOCKED" : ""),
        {now, std::int64_t{maxAttempts}});
    for (const Row& r : spent) {
        const std::string v = "refused: the verifier failed on it " + r.text(1) + " times";
        c.query("UPDATE verifications SET state = 'done', claimed_by = '' WHERE report_id = ?",
                {r.integer(0)});
        c.query("UPDATE reports SET verdict = ? WHERE id = ?", {v, r.integer(0)});
    }
    // Several servers claim at once: each skips the rows another holds locked.
    auto due =
        c.query(std::string("SELECT report_id FROM verifications WHERE state = 'pending' AND "
                            "lease_until <= ? AND attempts < ? ORDER BY report_id LIMIT 1") +
                    (pg ? " FOR UPDATE SKIP LOCKED" : ""),
                {now, std::int64_t{maxAttempts}});
    // The commit is needed even without a job, as the refusals written above belong to the same
    // transaction.
    if (due.empty()) {
        tx.commit();
        return std::nullopt;
    }
    const std::int64_t id = due[0].integer(0);
    // The try is counted when it starts, so one that ends with the server's crash counts too. With
    // `now` at 1000 and a lease of 60 the row can be claimed again from 1060 on.
    c.query(
        "UPDATE verifications SET attempts = attempts + 1, lease_until = ?, claimed_by = ? "
        "WHERE report_id = ?",
        {now + leaseSeconds, owner, id});
    // Read after the update, so `attempts` already includes this try and the first job carries 1.
    auto rows = c.query(
        "SELECT v.recording, r.score, r.play_time_at_best, v.attempts FROM verifications v "
        "JOIN reports r ON r.id = v.report_id WHERE v.report_id = ?",
        {id});
    tx.commit();
    Job job;
    job.reportId = id;
    job.recording = fromHex(rows.at(0).text(0));
    job.score = rows[0].integer(1);
    job.playTime = rows[0].integer(2);
    job.attempt = static_cast<int>(rows[0].integer(3));
    return job;
}

std::optional<std::string> storeVerdict(Connection& c, const Job& job, const std::string& owner,
                                        const std::string& verdictText,
                                        const std::string& playDigest) {
    Transaction tx(c);
    // Checks the claim and ends it in one statement, so no other server can take the row in
    // between. The lease's end is not tested: a late verdict still counts until another claim or a
    // requeue replaces the owner.
    auto held = c.query(
        "UPDATE verifications SET state = 'done', claimed_by = '', verified_at = ? "
        "WHERE report_id = ? AND claimed_by = ? AND state = 'pending' RETURNING report_id",
        {unixNow(), job.reportId, owner});
    if (held.empty()) return std::nullopt;
    std::string v = verdictText;
    // Only a verified game with a digest is compared; without one the verdict is stored as given.
    if (v == verdict::kVerified && !playDigest.empty()) {
        // A game downloaded from the lists and sent for another report re-plays just as
        // well; it proves the first report's game, not this one's.
        auto same =
            c.query("SELECT report_id FROM verifications WHERE game_digest = ? AND report_id <> ?",
                    {playDigest, job.reportId});
        // Only the first report keeps the digest. Later copies are refused with that report's
        // number and store none, so they all point to the same one.
        if (same.empty())
            c.query("UPDATE verifications SET game_digest = ? WHERE report_id = ?",
                    {playDigest, job.reportId});
        else
            v = "refused: the same game was registered before (report " + same[0].text(0) + ")";
    }
    // Has to be read before the update below overwrites it: whether the verified lists need
    // rebuilding depends on the old verdict.
    auto before = c.query("SELECT verdict FROM reports WHERE id = ?", {job.reportId});
    auto rows = c.query(
        "UPDATE reports SET verdict = ? WHERE id = ? RETURNING member_id, score, received_at, "
        "flagged",
        {v, job.reportId});
    // A verified score that a new re-play no longer confirms leaves the verified lists.
    if (!before.empty() && before[0].text(0) == verdict::kVerified && v != verdict::kVerified &&
        !rows.empty() && !rows[0].isNull(0))
        rebuildBest(c, rows[0].integer(0));
    // A report without a member, or a flagged one, keeps its verified verdict but enters no list.
    if (v == verdict::kVerified && !rows.empty() && !rows[0].isNull(0) && rows[0].integer(3) == 0) {
        const std::int64_t member = rows[0].integer(0), score = rows[0].integer(1),
                           at = rows[0].integer(2);
        // The score is offered with the time the report was received, so a game verified after the
        // week's end still counts for the week it was sent in.
        offerScore(c, member, kAllTime, score, at, job.reportId, Board::Verified);
        offerScore(c, member, isoWeek(at), score, at, job.reportId, Board::Verified);
    }
    tx.commit();
    return v;
}

// The row stays pending and the try stays counted, so repeated failures still reach the limit in
// claimVerification. `notBefore` takes the place of the lease's end: at 5000, a claim at 4999
// passes the row over and one at 5000 takes it.
void retryLater(Connection& c, std::int64_t reportId, const std::string& owner,
                std::int64_t notBefore) {
    c.query(
        "UPDATE verifications SET claimed_by = '', lease_until = ? WHERE report_id = ? AND "
        "claimed_by = ? AND state = 'pending'",
        {notBefore, reportId, owner});
}

// Takes a row in any state as long as it has a recording, and gives it its full number of tries
// again. Clearing the owner also voids a claim still running: its storeVerdict then finds no row
// and changes nothing.
bool requeue(Connection& c, std::int64_t reportId) {
    Transaction tx(c);
    auto rows = c.query(
        "UPDATE verifications SET state = 'pending', attempts = 0, lease_until = 0, "
        "claimed_by = '' WHERE report_id = ? AND recording IS NOT NULL RETURNING report_id",
        {reportId});
    if (rows.empty()) return false;
    // The report keeps its verdict until the new re-play gives one.
    tx.commit();
    return true;
}

std::optional<std::string> reportVerdict(Connection& c, std::int64_t reportId) {
    auto rows = c.query("SELECT verdict FROM reports WHERE id = ?", {reportId});
    if (rows.empty()) return std::nullopt;
    return rows[0].text(0);
}

// Includes the rows a server is working on, since a claim leaves the state at pending.
std::int64_t pendingVerifications(Connection& c) {
    return c.query("SELECT COUNT(*) FROM verifications WHERE state = 'pending'").at(0).integer(0);
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes must be unsigned: a negative char would give a negative index into `digits`. 0xAB
    // gives 10 and 11, so "ab".
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Undoes toHex: "4f" gives 4 * 16 + 15 = 79. It reports no errors: a character other than 0-9 or
// a-f, capitals included, counts as 0.
std::string fromHex(const std::string& hex) {
    auto nibble = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        return 0;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    // Written as `i + 1 < size` because `size - 1` would wrap around for an empty string. A single
    // digit left at the end is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return out;
}

}  // namespace zorvik::server
