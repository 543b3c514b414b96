#pragma once
// The limits the settings choose, in the terms of members/attempts.h.

#include <algorithm>

#include "config/config.h"
#include "members/attempts.h"

namespace zorvik::server {

// Password attempts (the report endpoint and the login form share them): `login_failures`
// in a row, then one per backoff step, the step doubling from `backoff_seconds` to an hour.
inline AttemptRule passwordRule(const Config& config) {
    return {config.loginFailures, config.failureWindowSeconds, config.backoffSeconds,
            std::max<std::int64_t>(config.backoffSeconds, 3600)};
}

}  // namespace zorvik::server
