/*
 * Keeps members and their tokens in the database, one statement per step, on a connection the
 * caller supplies. Member rows turn into Member values in a single helper. A token is handed out
 * once as a random string and afterwards found by its hash; single-use tokens are spent by
 * stamping used_at, while sessions share the table but are checked by kind and expiry and ended by
 * deletion. The caller passes `now` in, in seconds, and must use the same clock for issuing and
 * checking.
 */
#include "members/members.h"

#include "members/crypto.h"

namespace zorvik::server {
namespace {

// Reads columns by position: the order must match kMemberCols and the select list that
// sessionMember spells out for its join.
Member fromRow(const Row& r) {
    return Member{r.integer(0), r.text(1), r.text(2), r.text(3), r.integer(4) != 0};
}
// Ends in a space because callers append their WHERE or ORDER BY directly.
constexpr const char* kMemberCols =
    "SELECT id, login, display_name, password_hash, confirmed FROM members ";

}  // namespace

// findMember and createMember use the login exactly as given, so callers normalise it before
// either.
std::string normalLogin(std::string_view login) {
    // b and e close in from both ends; a login of blanks only leaves them equal and yields an
    // empty string.
    std::size_t b = 0, e = login.size();
    while (b < e && (login[b] == ' ' || login[b] == '\t')) ++b;
    while (e > b && (login[e - 1] == ' ' || login[e - 1] == '\t')) --e;
    std::string out(login.substr(b, e - b));
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

bool validEmail(std::string_view a) {
    if (a.size() < 3 || a.size() > 64) return false;
    const std::size_t at = a.find('@');
    if (at == 0 || at == std::string_view::npos || a.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = a.substr(at + 1);
    if (domain.size() < 3 || domain.find('.') == std::string_view::npos || domain.front() == '.' ||
        domain.back() == '.')
        return false;
    // A list of what is allowed, so spaces, quotes, angle brackets, line breaks and bytes above
    // 127 all fail.
    for (unsigned char ch : a) {
        const bool ok =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
            std::string_view("@._+-").find(static_cast<char>(ch)) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

std::optional<Member> findMember(Connection& c, const std::string& login) {
    auto rows = c.query(std::string(kMemberCols) + "WHERE login = ?", {login});
    if (rows.empty()) return std::nullopt;
    return fromRow(rows[0]);
}

std::vector<Member> listMembers(Connection& c, int limit) {
    std::vector<Member> out;
    for (const Row& r :
         c.query(std::string(kMemberCols) + "ORDER BY id LIMIT ?", {std::int64_t{limit}}))
        out.push_back(fromRow(r));
    return out;
}

std::optional<Member> findMemberById(Connection& c, std::int64_t id) {
    auto rows = c.query(std::string(kMemberCols) + "WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return fromRow(rows[0]);
}

std::optional<std::int64_t> createMember(Connection& c, const std::string& login,
                                         const std::string& displayName, const std::string& hash,
                                         bool confirmed, std::int64_t now) {
    // The insert itself decides whether the login is free, so two sign-ups at once cannot both get
    // it. ON CONFLICT needs a unique index on login; on a clash the old row stays and no id comes
    // back.
    auto rows = c.query(
        "INSERT INTO members (login, display_name, password_hash, confirmed, created_at) VALUES "
        "(?, ?, ?, ?, ?) "
        "ON CONFLICT (login) DO NOTHING RETURNING id",
        {login, displayName, hash, std::int64_t{confirmed ? 1 : 0}, now});
    if (rows.empty()) return std::nullopt;
    return rows[0].integer(0);
}

void setConfirmed(Connection& c, std::int64_t memberId) {
    c.query("UPDATE members SET confirmed = 1 WHERE id = ?", {memberId});
}

// Leaves tokens alone; a caller that wants sessions ended as well uses dropTokens.
void setPasswordHash(Connection& c, std::int64_t memberId, const std::string& hash) {
    c.query("UPDATE members SET password_hash = ? WHERE id = ?", {hash, memberId});
}

void deleteMember(Connection& c, std::int64_t memberId) {
    // Explicit rather than trusting every database's cascade settings.
    c.query("DELETE FROM best_scores WHERE member_id = ?", {memberId});
    c.query("DELETE FROM reports WHERE member_id = ?", {memberId});
    c.query("DELETE FROM tokens WHERE member_id = ?", {memberId});
    // Last, so that stopping part-way never leaves the rows above naming a member that is gone.
    c.query("DELETE FROM members WHERE id = ?", {memberId});
}

std::string issueToken(Connection& c, const char* kind, std::int64_t memberId,
                       const std::string& computerId, std::int64_t ttlSeconds, std::int64_t now) {
    std::string token = randomToken();
    // Issued at 1000 for 600 seconds, a token expires at 1600 and is already refused at 1600,
    // since the lookups ask for expires_at > now.
    c.query(
        "INSERT INTO tokens (hash, kind, member_id, computer_id, created_at, expires_at) VALUES "
        "(?, ?, ?, ?, ?, ?)",
        {tokenHash(token), std::string(kind), memberId, computerId, now, now + ttlSeconds});
    return token;
}

std::optional<TokenUse> redeemToken(Connection& c, const char* kind, const std::string& token,
                                    std::int64_t now) {
    if (token.empty() || token.size() > 128) return std::nullopt;
    // One statement marks it used, so that two servers cannot both accept it.
    auto rows = c.query(
        "UPDATE tokens SET used_at = ? WHERE hash = ? AND kind = ? AND used_at IS NULL AND "
        "expires_at > ? "
        "RETURNING member_id, computer_id",
        {now, tokenHash(token), std::string(kind), now});
    // Unknown, expired, used and wrong-kind tokens all end here and look alike to the caller.
    if (rows.empty()) return std::nullopt;
    return TokenUse{rows[0].integer(0), rows[0].text(1)};
}

// Makes the same tests as redeemToken but reserves nothing, so a later redeemToken can still fail.
std::optional<TokenUse> liveToken(Connection& c, const char* kind, const std::string& token,
                                  std::int64_t now) {
    if (token.empty() || token.size() > 128) return std::nullopt;
    auto rows = c.query(
        "SELECT member_id, computer_id FROM tokens WHERE hash = ? AND kind = ? AND used_at IS "
        "NULL AND expires_at > ?",
        {tokenHash(token), std::string(kind), now});
    if (rows.empty()) return std::nullopt;
    return TokenUse{rows[0].integer(0), rows[0].text(1)};
}

// Leaves used_at out of the test, and returns unconfirmed members too, with the flag for the
// caller to judge.
std::optional<Member> sessionMember(Connection& c, const std::string& token, std::int64_t now) {
    if (token.empty() || token.size() > 128) return std::nullopt;
    auto rows = c.query(
        "SELECT m.id, m.login, m.display_name, m.password_hash, m.confirmed FROM tokens t "
        "JOIN members m ON m.id = t.member_id WHERE t.hash = ? AND t.kind = ? AND t.expires_at > ?",
        {tokenHash(token), std::string(token_kind::kSession), now});
    if (rows.empty()) return std::nullopt;
    return fromRow(rows[0]);
}

void dropToken(Connection& c, const std::string& token) {
    c.query("DELETE FROM tokens WHERE hash = ?", {tokenHash(token)});
}

void dropTokens(Connection& c, std::int64_t memberId, const char* kind) {
    c.query("DELETE FROM tokens WHERE member_id = ? AND kind = ?", {memberId, std::string(kind)});
}

}  // namespace zorvik::server
