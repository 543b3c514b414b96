#pragma once
// Counts events per key in a sliding window. In memory, per server instance: several
// instances behind one proxy each apply the limit on their own share of the traffic.

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zorvik::server {

class RateLimiter {
public:
    RateLimiter(int limit, int windowSeconds) : limit_(limit), window_(windowSeconds) {}
    // Whether `key` has reached the limit within the window.
    bool blocked(const std::string& key);
    // Records one event for `key`.
    void add(const std::string& key);
    // Records one event unless the key is blocked; true when it was recorded.
    bool take(const std::string& key);
    void clear(const std::string& key);

private:
    void prune(std::deque<std::chrono::steady_clock::time_point>& q);
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<std::chrono::steady_clock::time_point>> events_;
    int limit_;
    std::chrono::seconds window_;
};

}  // namespace zorvik::server
