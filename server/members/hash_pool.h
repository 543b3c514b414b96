#pragma once
// Argon2id hashing and checking on a few worker threads of their own, so that page
// requests never wait behind a hash. The queue is bounded: when it is full the request
// is refused at once rather than piling up.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::server {

class HashPool {
public:
    HashPool(int threads, int maxQueue, std::uint64_t ops, std::uint64_t memKiB);
    ~HashPool();

    // Nothing when the queue is full (or hashing failed for lack of memory).
    std::optional<std::string> hash(const std::string& password);
    // Nothing when the queue is full; otherwise whether the password matches.
    std::optional<bool> verify(const std::string& storedHash, const std::string& password);

    int queued() const { return queued_.load(); }
    bool full() const { return queued_.load() >= maxQueue_; }

private:
    template <class T>
    std::optional<T> run(std::function<T()> job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::atomic<int> queued_{0};
    int maxQueue_;
    std::uint64_t ops_, memBytes_;
    bool stop_ = false;
};

}  // namespace zorvik::server
