#pragma once
// Members, their single-use tokens (sign-up confirmation, password reset, game tickets)
// and their sessions. Tokens are stored only as hashes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace zorvik::server {

struct Member {
    std::int64_t id = 0;
    std::string login;  // e-mail address, lower case
    std::string displayName;
    std::string passwordHash;
    bool confirmed = false;
};

namespace token_kind {
inline constexpr const char* kConfirm = "confirm";
inline constexpr const char* kReset = "reset";
inline constexpr const char* kTicket = "ticket";
inline constexpr const char* kSession = "session";
}  // namespace token_kind

struct TokenUse {
    std::int64_t memberId = 0;
    std::string computerId;
};

// Lower-cases and trims a login as typed.
std::string normalLogin(std::string_view login);
// A plausible e-mail address of at most 64 characters, with nothing that a mail header or
// a page could take for markup.
bool validEmail(std::string_view address);

std::optional<Member> findMember(Connection& c, const std::string& login);
std::optional<Member> findMemberById(Connection& c, std::int64_t id);
// The first `limit` members in the order they joined.
std::vector<Member> listMembers(Connection& c, int limit);
// Nothing when the login is taken.
std::optional<std::int64_t> createMember(Connection& c, const std::string& login,
                                         const std::string& displayName, const std::string& hash,
                                         bool confirmed, std::int64_t now);
void setConfirmed(Connection& c, std::int64_t memberId);
void setPasswordHash(Connection& c, std::int64_t memberId, const std::string& hash);
// Deletes the member with every report, list entry, token and session.
void deleteMember(Connection& c, std::int64_t memberId);

// A new token of `kind`, valid for `ttlSeconds`; returns the token itself (stored hashed).
std::string issueToken(Connection& c, const char* kind, std::int64_t memberId,
                       const std::string& computerId, std::int64_t ttlSeconds, std::int64_t now);
// Uses a single-use token: succeeds once, within its time, for its kind only.
std::optional<TokenUse> redeemToken(Connection& c, const char* kind, const std::string& token,
                                    std::int64_t now);
// The member and computer of a live token of `kind`, without using it up.
std::optional<TokenUse> liveToken(Connection& c, const char* kind, const std::string& token,
                                  std::int64_t now);
// The member of a live session token (not used up).
std::optional<Member> sessionMember(Connection& c, const std::string& token, std::int64_t now);
void dropToken(Connection& c, const std::string& token);
void dropTokens(Connection& c, std::int64_t memberId, const char* kind);

}  // namespace zorvik::server
