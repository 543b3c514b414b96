/*
 * Keeps a queue of event times for each key, oldest first, and counts those still inside the
 * window. Stale times are dropped when a key is looked at, so no timer is needed, and one mutex
 * guards the whole map.
 */
#include "members/rate_limit.h"

namespace zorvik::server {

// The caller must hold mutex_.
void RateLimiter::prune(std::deque<std::chrono::steady_clock::time_point>& q) {
    const auto cutoff = std::chrono::steady_clock::now() - window_;
    while (!q.empty() && q.front() < cutoff) q.pop_front();
}

bool RateLimiter::blocked(const std::string& key) {
    std::lock_guard lock(mutex_);
    // find rather than [], so that asking about a key adds no entry.
    auto it = events_.find(key);
    if (it == events_.end()) return false;
    prune(it->second);
    // With a limit of 3, a fourth event inside the window is refused.
    return static_cast<int>(it->second.size()) >= limit_;
}

void RateLimiter::add(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto& q = events_[key];
    prune(q);
    q.push_back(std::chrono::steady_clock::now());
    // Keep the map from growing without bound under a flood of distinct keys.
    if (events_.size() > 100000) {
        for (auto it = events_.begin(); it != events_.end();) {
            prune(it->second);
            it = it->second.empty() ? events_.erase(it) : std::next(it);
        }
    }
}

bool RateLimiter::take(const std::string& key) {
    if (blocked(key)) return false;
    add(key);
    return true;
}

void RateLimiter::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    events_.erase(key);
}

}  // namespace zorvik::server
