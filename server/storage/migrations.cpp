#include "storage/migrations.h"

#include <string>

namespace zorvik::server {
namespace {

// "{id}" is the dialect's auto-numbered key column. Times are Unix seconds (UTC).
const char* const kMigrations[] = {
    // 1: members, their tokens, reports, the lists and the outbox.
    R"(
CREATE TABLE members (
  id {id},
  login TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  confirmed INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE TABLE tokens (
  hash TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  member_id BIGINT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
  computer_id TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  used_at BIGINT
);
CREATE INDEX tokens_member ON tokens(member_id);
CREATE TABLE reports (
  id {id},
  member_id BIGINT REFERENCES members(id) ON DELETE CASCADE,
  login TEXT NOT NULL,
  received_at BIGINT NOT NULL,
  peer TEXT NOT NULL,
  computer_id TEXT NOT NULL,
  status INTEGER NOT NULL,
  flagged INTEGER NOT NULL DEFAULT 0,
  flag_reason TEXT NOT NULL DEFAULT '',
  game_id BIGINT NOT NULL,
  score BIGINT NOT NULL,
  play_time_at_best BIGINT NOT NULL,
  total_play_time BIGINT NOT NULL,
  speed_figure BIGINT NOT NULL,
  system_text TEXT NOT NULL,
  checksum BIGINT NOT NULL,
  byte_count BIGINT NOT NULL,
  score_login TEXT NOT NULL,
  score_plus_bytes BIGINT NOT NULL,
  reserved BIGINT NOT NULL,
  guard_value BIGINT NOT NULL,
  guard_check BIGINT NOT NULL,
  extra1 TEXT NOT NULL,
  extra2 TEXT NOT NULL,
  extra3 TEXT NOT NULL
);
CREATE INDEX reports_member ON reports(member_id);
CREATE TABLE best_scores (
  member_id BIGINT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
  period TEXT NOT NULL,
  score BIGINT NOT NULL,
  reached_at BIGINT NOT NULL,
  report_id BIGINT NOT NULL,
  PRIMARY KEY (member_id, period)
);
CREATE INDEX best_scores_rank ON best_scores(period, score DESC, reached_at, member_id);
CREATE TABLE outbox (
  id {id},
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at BIGINT NOT NULL,
  sent_at BIGINT,
  last_error TEXT NOT NULL DEFAULT ''
);
CREATE INDEX outbox_due ON outbox(sent_at, next_attempt_at);
)",
    // 2: attempt counts shared by every server; a mail's link apart from its text, so that it
    // can be dropped once sent; a report's body hash, to know a report sent twice; a row the
    // health check writes.
    R"(
CREATE TABLE attempts (
  key TEXT PRIMARY KEY,
  tries BIGINT NOT NULL,
  last_at BIGINT NOT NULL,
  blocked_until BIGINT NOT NULL DEFAULT 0,
  step BIGINT NOT NULL DEFAULT 0,
  refused INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE outbox ADD COLUMN link TEXT NOT NULL DEFAULT '';
ALTER TABLE reports ADD COLUMN body_hash TEXT NOT NULL DEFAULT '';
CREATE INDEX reports_same_body ON reports(member_id, body_hash);
CREATE TABLE health_probe (
  id INTEGER PRIMARY KEY,
  checked_at BIGINT NOT NULL
);
)",
    // 3: verified scores. Each accepted report's verdict; the queue of recordings waiting for
    // a re-play (shared by every server: a claim is a lease that runs out); the lists of
    // what re-plays confirmed. Recordings are kept as hex text, which both databases take
    // as a plain parameter.
    R"(
ALTER TABLE reports ADD COLUMN verdict TEXT NOT NULL DEFAULT 'not verified';
CREATE TABLE verifications (
  report_id BIGINT PRIMARY KEY REFERENCES reports(id) ON DELETE CASCADE,
  upload_hash TEXT NOT NULL UNIQUE,
  upload_expires_at BIGINT NOT NULL,
  state TEXT NOT NULL DEFAULT 'awaiting',
  recording TEXT,
  recording_hash TEXT,
  uploaded_at BIGINT,
  attempts INTEGER NOT NULL DEFAULT 0,
  claimed_by TEXT NOT NULL DEFAULT '',
  lease_until BIGINT NOT NULL DEFAULT 0,
  verified_at BIGINT
);
CREATE INDEX verifications_due ON verifications(state, lease_until, report_id);
CREATE INDEX verifications_game ON verifications(recording_hash);
CREATE TABLE verified_best (
  member_id BIGINT NOT NULL REFERENCES members(id) ON DELETE CASCADE,
  period TEXT NOT NULL,
  score BIGINT NOT NULL,
  reached_at BIGINT NOT NULL,
  report_id BIGINT NOT NULL,
  PRIMARY KEY (member_id, period)
);
CREATE INDEX verified_best_rank ON verified_best(period, score DESC, reached_at, member_id);
)",
    // 4: a member's newest reports for their page, without reading the rest of them.
    R"(
CREATE INDEX reports_member_newest ON reports(member_id, id);
)",
    // 5: the fingerprint of each verified game's play (from the verifier), so that a copy
    // of a registered game counts once however its bytes differ. Unique: two servers
    // verifying copies at once cannot both store theirs (NULLs, the unverified, do not meet).
    R"(
ALTER TABLE verifications ADD COLUMN game_digest TEXT;
CREATE UNIQUE INDEX verifications_same_play ON verifications(game_digest);
)",
};

std::string forDialect(std::string sql, Dialect d) {
    const std::string id = d == Dialect::Postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY";
    for (std::size_t p; (p = sql.find("{id}")) != std::string::npos;) sql.replace(p, 4, id);
    return sql;
}

}  // namespace

int latestSchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

int applyMigrations(Connection& c) {
    const Dialect d = c.dialect();
    try {
        c.script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    } catch (const DatabaseError&) {
        // Another server created it in the same instant (PostgreSQL reports that as a
        // clash); it is there now.
        c.script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    }
    for (int v = 1; v <= latestSchemaVersion(); ++v) {
        Transaction tx(c);
        // Servers starting together take turns here; the loser sees the winner's rows.
        if (d == Dialect::Postgres) c.query("LOCK TABLE schema_version IN EXCLUSIVE MODE");
        auto rows = c.query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        const int current = static_cast<int>(rows.at(0).integer(0));
        if (current >= v) continue;
        c.script(forDialect(kMigrations[v - 1], d));
        c.query("INSERT INTO schema_version (version) VALUES (?)", {std::int64_t{v}});
        tx.commit();
    }
    auto rows = c.query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    return static_cast<int>(rows.at(0).integer(0));
}

}  // namespace zorvik::server
