#pragma once
// The limits the settings choose, in the terms of members/attempts.h.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/config.h"
#include "members/attempts.h"

namespace zorvik::server {

// Password attempts (the report endpoint and the login form share them): `login_failures`
// in a row for one login from one address, then one per backoff step, the step doubling
// from `backoff_seconds` to an hour. An address as a whole (a proxy, a household) may make
// five times as many over all its logins.
inline AttemptRule passwordRule(const Config& config, int times = 1) {
    return {config.loginFailures * times, config.failureWindowSeconds, config.backoffSeconds,
            std::max<std::int64_t>(config.backoffSeconds, 3600)};
}

// Counts one password attempt against `keys` (passwordAttemptKeys: the address, then the
// pair) in one transaction; false when either says wait.
inline bool takePasswordAttempt(Connection& c, const Config& config,
                                const std::vector<std::string>& keys, std::int64_t now) {
    Transaction tx(c);
    const bool pair = takeAttempt(c, {keys[1]}, passwordRule(config), now);
    const bool address = takeAttempt(c, {keys[0]}, passwordRule(config, 5), now);
    tx.commit();
    return pair && address;
}

// Gives the counted attempt back when the check could not be made (busy, a database
// failure): best effort, as the database may be what failed.
inline void giveBackPasswordAttempt(Database& db, const std::vector<std::string>& keys) {
    try {
        auto c = db.lease();
        settleAttempt(*c, {}, keys);
    } catch (const DatabaseError&) {}
}

}  // namespace zorvik::server
