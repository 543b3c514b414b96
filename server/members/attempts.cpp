#include "members/attempts.h"

#include "members/crypto.h"

namespace zorvik::server {
namespace {

// The existing row's "last heard of": its last counted attempt or the end of its wait.
constexpr const char* kQuietSince =
    "(CASE WHEN attempts.blocked_until > attempts.last_at THEN attempts.blocked_until "
    "ELSE attempts.last_at END)";

// Keys name addresses and logins: the table holds only their hashes.
std::string stored(const std::string& key) { return tokenHash(key); }

std::string replaced(std::string sql, const std::string& what, const std::string& with) {
    for (std::size_t p = 0; (p = sql.find(what, p)) != std::string::npos; p += with.size())
        sql.replace(p, what.size(), with);
    return sql;
}

}  // namespace

bool takeAttempt(Connection& c, const std::vector<std::string>& keys, const AttemptRule& rule,
                 std::int64_t now) {
    if (keys.empty()) return true;
    // Every value is a parameter, cast so that PostgreSQL knows the sums' types. In SET, the
    // names of the table's columns are the row as it was before this statement.
    const std::int64_t firstStep0 = rule.limit <= 1 ? rule.firstStep : 0;
    const std::int64_t blocked0 = firstStep0 ? now + firstStep0 : 0;
    std::string sql =
        "INSERT INTO attempts (key, tries, last_at, blocked_until, step, refused) VALUES ";
    std::vector<Value> params;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sql += i ? ", " : "";
        sql += "(?, 1, CAST(? AS BIGINT), CAST(? AS BIGINT), CAST(? AS BIGINT), 0)";
        params.insert(params.end(), {stored(keys[i]), now, blocked0, firstStep0});
    }
    const std::string update =
        " ON CONFLICT (key) DO UPDATE SET "
        "refused = CASE WHEN STALE THEN 0 WHEN attempts.blocked_until > NOW THEN 1 ELSE 0 END, "
        "tries = CASE WHEN STALE THEN 1 WHEN attempts.blocked_until > NOW THEN attempts.tries "
        "ELSE attempts.tries + 1 END, "
        "step = CASE WHEN STALE THEN STEP0 WHEN attempts.blocked_until > NOW THEN attempts.step "
        "WHEN attempts.tries + 1 < LIMIT THEN 0 WHEN attempts.step = 0 THEN FIRST "
        "WHEN attempts.step * 2 > MAXSTEP THEN MAXSTEP ELSE attempts.step * 2 END, "
        "blocked_until = CASE WHEN STALE THEN BLOCK0 "
        "WHEN attempts.blocked_until > NOW THEN attempts.blocked_until "
        "WHEN attempts.tries + 1 < LIMIT THEN 0 WHEN attempts.step = 0 THEN NOW + FIRST "
        "WHEN attempts.step * 2 > MAXSTEP THEN NOW + MAXSTEP ELSE NOW + attempts.step * 2 END, "
        "last_at = CASE WHEN STALE THEN NOW WHEN attempts.blocked_until > NOW THEN "
        "attempts.last_at ELSE NOW END "
        "RETURNING refused";
    // The same few values appear many times; they are our own integers, not outside input.
    std::string u = replaced(update, "STALE", std::string(kQuietSince) + " <= CUT");
    u = replaced(u, "CUT", std::to_string(now - rule.window));
    u = replaced(u, "STEP0", std::to_string(firstStep0));
    u = replaced(u, "BLOCK0", std::to_string(blocked0));
    u = replaced(u, "MAXSTEP", std::to_string(rule.maxStep));
    u = replaced(u, "FIRST", std::to_string(rule.firstStep));
    u = replaced(u, "LIMIT", std::to_string(rule.limit));
    u = replaced(u, "NOW", std::to_string(now));
    bool ok = true;
    for (const Row& r : c.query(sql + u, params))
        if (r.integer(0) != 0) ok = false;
    return ok;
}

std::vector<std::string> passwordAttemptKeys(const std::string& peer, const std::string& login) {
    return {"peer:" + peer, "pair:" + peer + "\n" + login};
}

void settleAttempt(Connection& c, const std::vector<std::string>& clear,
                   const std::vector<std::string>& refund) {
    for (const auto& k : clear) c.query("DELETE FROM attempts WHERE key = ?", {stored(k)});
    for (const auto& k : refund)
        c.query(
            "UPDATE attempts SET tries = CASE WHEN tries > 0 THEN tries - 1 ELSE 0 END WHERE key "
            "= ?",
            {stored(k)});
}

void pruneAttempts(Connection& c, std::int64_t quietSeconds, std::int64_t now) {
    c.query("DELETE FROM attempts WHERE last_at < ? AND blocked_until < ?",
            {now - quietSeconds, now - quietSeconds});
}

}  // namespace zorvik::server
