#pragma once
// Attempt counts kept in the database, so that every server sharing it sees the same numbers.
// An attempt is counted before the password is checked, in one statement that counts and
// decides, so that a burst of simultaneous guesses cannot all pass a check made before any
// of them was counted. A success gives its attempt back.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/database.h"

namespace zorvik::server {

struct AttemptRule {
    int limit = 10;             // attempts in a row that go through at once…
    std::int64_t window = 900;  // …within this many seconds of quiet, after which it starts afresh
    std::int64_t firstStep = 1;   // then one attempt per step; the step doubles…
    std::int64_t maxStep = 3600;  // …up to this
};

// Counts one attempt against every key (one statement for all of them); false when any of
// them is waiting out its step, in which case nothing was counted for that key.
bool takeAttempt(Connection& c, const std::vector<std::string>& keys, const AttemptRule& rule,
                 std::int64_t now);
// Keys are stored hashed (they hold addresses and logins).
// A success: `clear` start afresh, `refund` get their counted attempt back.
void settleAttempt(Connection& c, const std::vector<std::string>& clear,
                   const std::vector<std::string>& refund);
// The keys a password attempt counts against: the address, and the address with the login.
// Not the login alone, so that a stranger's guesses cannot lock the owner out.
std::vector<std::string> passwordAttemptKeys(const std::string& peer, const std::string& login);

// Drops rows that have been quiet for longer than `quietSeconds`.
void pruneAttempts(Connection& c, std::int64_t quietSeconds, std::int64_t now);

}  // namespace zorvik::server
